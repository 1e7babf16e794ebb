// The XML document object model over pugixml. Every node object refers to the parsed tree it came
// from, so a node outlives its document object and a reload.
#pragma once

#include "com/ComObject.h"

#include <msxml.h>

#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace platform::com {

class XmlNode final : public IXMLDOMElement, public IXMLDOMDocument, public ComObject<XmlNode> {
public:
    // An empty document.
    XmlNode();
    XmlNode(std::shared_ptr<pugi::xml_document> tree, pugi::xml_node node, pugi::xml_attribute attribute = {});

    // Parses bytes in any of the encodings XML declares (UTF-8 unless a mark or declaration says
    // otherwise); false, and an empty document, when they are not well-formed XML with one root.
    bool load_bytes(const void* bytes, size_t size);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }
    STDMETHODIMP_(ULONG) Release() override { return release(); }

    STDMETHODIMP get_nodeName(BSTR* name) override;
    STDMETHODIMP get_nodeValue(VARIANT* value) override;
    STDMETHODIMP get_nodeType(DOMNodeType* type) override;
    STDMETHODIMP get_parentNode(IXMLDOMNode** parent) override;
    STDMETHODIMP get_childNodes(IXMLDOMNodeList** children) override;
    STDMETHODIMP get_firstChild(IXMLDOMNode** child) override;
    STDMETHODIMP get_nextSibling(IXMLDOMNode** sibling) override;
    STDMETHODIMP get_attributes(IXMLDOMNamedNodeMap** attributes) override;
    STDMETHODIMP get_text(BSTR* text) override;
    STDMETHODIMP selectNodes(BSTR path, IXMLDOMNodeList** nodes) override;
    STDMETHODIMP selectSingleNode(BSTR path, IXMLDOMNode** node) override;

    STDMETHODIMP get_tagName(BSTR* name) override;
    STDMETHODIMP getAttribute(BSTR name, VARIANT* value) override;

    STDMETHODIMP get_documentElement(IXMLDOMElement** element) override;
    STDMETHODIMP load(VARIANT source, VARIANT_BOOL* loaded) override;
    STDMETHODIMP loadXML(BSTR text, VARIANT_BOOL* loaded) override;

    // A new node object for `node` of the same tree, as its node interface; null for no node.
    static IXMLDOMNode* wrap(const std::shared_ptr<pugi::xml_document>& tree, pugi::xml_node node,
                             pugi::xml_attribute attribute = {});

private:
    bool is_document() const { return !m_attribute && m_node.type() == pugi::node_document; }
    bool is_element() const { return !m_attribute && m_node.type() == pugi::node_element; }
    bool parse(const void* bytes, size_t size, pugi::xml_encoding encoding);

    std::shared_ptr<pugi::xml_document> m_tree;
    pugi::xml_node m_node;
    pugi::xml_attribute m_attribute;
};

class XmlNodeList final : public IXMLDOMNodeList, public ComObject<XmlNodeList> {
public:
    XmlNodeList(std::shared_ptr<pugi::xml_document> tree, std::vector<pugi::xml_node> nodes);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }
    STDMETHODIMP_(ULONG) Release() override { return release(); }
    STDMETHODIMP get_item(LONG index, IXMLDOMNode** node) override;
    STDMETHODIMP get_length(LONG* length) override;
    STDMETHODIMP nextNode(IXMLDOMNode** node) override;
    STDMETHODIMP reset() override;

private:
    std::shared_ptr<pugi::xml_document> m_tree;
    std::vector<pugi::xml_node> m_nodes;
    size_t m_next { 0 };
};

class XmlAttributeMap final : public IXMLDOMNamedNodeMap, public ComObject<XmlAttributeMap> {
public:
    XmlAttributeMap(std::shared_ptr<pugi::xml_document> tree, pugi::xml_node element);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }
    STDMETHODIMP_(ULONG) Release() override { return release(); }
    STDMETHODIMP getNamedItem(BSTR name, IXMLDOMNode** node) override;
    STDMETHODIMP get_item(LONG index, IXMLDOMNode** node) override;
    STDMETHODIMP get_length(LONG* length) override;

private:
    std::shared_ptr<pugi::xml_document> m_tree;
    pugi::xml_node m_element;
};

}
