#include "com/XmlDocument.h"

#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <fstream>
#include <iterator>
#include <string>

namespace platform::com {

namespace {

HRESULT give_text(const std::string& utf8, BSTR* out)
{
    if (!out)
        return E_POINTER;
    std::u16string wide = WideFromUtf8(utf8);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT give_variant_text(const std::string& utf8, VARIANT* out)
{
    VariantInit(out);
    BSTR text = nullptr;
    if (HRESULT hr = give_text(utf8, &text); FAILED(hr))
        return hr;
    out->vt = VT_BSTR;
    out->bstrVal = text;
    return S_OK;
}

HRESULT give_node(IXMLDOMNode* node, IXMLDOMNode** out)
{
    if (!out) {
        if (node)
            node->Release();
        return E_POINTER;
    }
    *out = node;
    return node ? S_OK : S_FALSE;
}

std::string utf8(BSTR text)
{
    return text ? Utf8FromWide(std::u16string(text, SysStringLen(text))) : std::string();
}

void collect_text(pugi::xml_node node, std::string& out)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
        else if (child.type() == pugi::node_element)
            collect_text(child, out);
    }
}

}

XmlNode::XmlNode()
    : m_tree(std::make_shared<pugi::xml_document>())
    , m_node(*m_tree)
{
}

XmlNode::XmlNode(std::shared_ptr<pugi::xml_document> tree, pugi::xml_node node, pugi::xml_attribute attribute)
    : m_tree(std::move(tree))
    , m_node(node)
    , m_attribute(attribute)
{
}

IXMLDOMNode* XmlNode::wrap(const std::shared_ptr<pugi::xml_document>& tree, pugi::xml_node node,
                           pugi::xml_attribute attribute)
{
    if (!node && !attribute)
        return nullptr;
    return static_cast<IXMLDOMElement*>(new XmlNode(tree, node, attribute));
}

HRESULT XmlNode::QueryInterface(REFIID iid, void** out)
{
    auto* as_node = static_cast<IXMLDOMElement*>(this);
    if (is_document())
        return query(iid, out, { { &IID_IUnknown, as_node }, { &IID_IXMLDOMNode, as_node },
                                 { &IID_IXMLDOMDocument, static_cast<IXMLDOMDocument*>(this) } });
    if (is_element())
        return query(iid, out, { { &IID_IUnknown, as_node }, { &IID_IXMLDOMNode, as_node }, { &IID_IXMLDOMElement, as_node } });
    return query(iid, out, { { &IID_IUnknown, as_node }, { &IID_IXMLDOMNode, as_node } });
}

bool XmlNode::parse(const void* bytes, size_t size, pugi::xml_encoding encoding)
{
    auto tree = std::make_shared<pugi::xml_document>();
    pugi::xml_parse_result result = tree->load_buffer(bytes, size, pugi::parse_default | pugi::parse_fragment, encoding);
    // One root element and nothing else but comments and processing instructions around it.
    int roots = 0;
    bool stray = false;
    for (pugi::xml_node child : tree->children()) {
        roots += child.type() == pugi::node_element;
        stray = stray || child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata;
    }
    bool loaded = result && roots == 1 && !stray;
    // A document that failed to load is empty, as after creation.
    m_tree = loaded ? tree : std::make_shared<pugi::xml_document>();
    m_node = *m_tree;
    m_attribute = pugi::xml_attribute();
    return loaded;
}

bool XmlNode::load_bytes(const void* bytes, size_t size)
{
    return parse(bytes, size, pugi::encoding_auto);
}

HRESULT XmlNode::get_nodeName(BSTR* name)
{
    if (m_attribute)
        return give_text(m_attribute.name(), name);
    switch (m_node.type()) {
    case pugi::node_document: return give_text("#document", name);
    case pugi::node_pcdata: return give_text("#text", name);
    case pugi::node_cdata: return give_text("#cdata-section", name);
    case pugi::node_comment: return give_text("#comment", name);
    default: return give_text(m_node.name(), name);
    }
}

HRESULT XmlNode::get_nodeValue(VARIANT* value)
{
    if (!value)
        return E_POINTER;
    if (m_attribute)
        return give_variant_text(m_attribute.value(), value);
    if (is_document() || is_element()) {
        VariantInit(value);
        value->vt = VT_NULL;
        return S_FALSE;
    }
    return give_variant_text(m_node.value(), value);
}

HRESULT XmlNode::get_nodeType(DOMNodeType* type)
{
    if (!type)
        return E_POINTER;
    if (m_attribute) {
        *type = NODE_ATTRIBUTE;
        return S_OK;
    }
    switch (m_node.type()) {
    case pugi::node_document: *type = NODE_DOCUMENT; break;
    case pugi::node_element: *type = NODE_ELEMENT; break;
    case pugi::node_pcdata: *type = NODE_TEXT; break;
    case pugi::node_cdata: *type = NODE_CDATA_SECTION; break;
    case pugi::node_comment: *type = NODE_COMMENT; break;
    case pugi::node_pi: *type = NODE_PROCESSING_INSTRUCTION; break;
    default: *type = NODE_INVALID; break;
    }
    return S_OK;
}

HRESULT XmlNode::get_parentNode(IXMLDOMNode** parent)
{
    // An attribute has no parent in this model, only an owner element.
    return give_node(m_attribute ? nullptr : wrap(m_tree, m_node.parent()), parent);
}

HRESULT XmlNode::get_childNodes(IXMLDOMNodeList** children)
{
    if (!children)
        return E_POINTER;
    std::vector<pugi::xml_node> nodes;
    if (!m_attribute)
        for (pugi::xml_node child : m_node.children())
            nodes.push_back(child);
    *children = new XmlNodeList(m_tree, std::move(nodes));
    return S_OK;
}

HRESULT XmlNode::get_firstChild(IXMLDOMNode** child)
{
    return give_node(m_attribute ? nullptr : wrap(m_tree, m_node.first_child()), child);
}

HRESULT XmlNode::get_nextSibling(IXMLDOMNode** sibling)
{
    return give_node(m_attribute ? nullptr : wrap(m_tree, m_node.next_sibling()), sibling);
}

HRESULT XmlNode::get_attributes(IXMLDOMNamedNodeMap** attributes)
{
    if (!attributes)
        return E_POINTER;
    *attributes = is_element() ? new XmlAttributeMap(m_tree, m_node) : nullptr;
    return *attributes ? S_OK : S_FALSE;
}

HRESULT XmlNode::get_text(BSTR* text)
{
    if (m_attribute)
        return give_text(m_attribute.value(), text);
    if (is_document() || is_element()) {
        std::string all;
        collect_text(m_node, all);
        return give_text(all, text);
    }
    return give_text(m_node.value(), text);
}

HRESULT XmlNode::selectNodes(BSTR path, IXMLDOMNodeList** nodes)
{
    if (!nodes)
        return E_POINTER;
    *nodes = nullptr;
    if (!path || m_attribute)
        return E_INVALIDARG;
    std::vector<pugi::xml_node> found;
    try {
        for (const pugi::xpath_node& hit : m_node.select_nodes(utf8(path).c_str()))
            if (hit.node())
                found.push_back(hit.node());
    } catch (const pugi::xpath_exception&) {
        return E_INVALIDARG; // not a path expression
    }
    *nodes = new XmlNodeList(m_tree, std::move(found));
    return S_OK;
}

HRESULT XmlNode::selectSingleNode(BSTR path, IXMLDOMNode** node)
{
    if (!node)
        return E_POINTER;
    *node = nullptr;
    IXMLDOMNodeList* list = nullptr;
    if (HRESULT hr = selectNodes(path, &list); FAILED(hr))
        return hr;
    HRESULT hr = list->get_item(0, node);
    list->Release();
    return hr;
}

HRESULT XmlNode::get_tagName(BSTR* name)
{
    return is_element() ? give_text(m_node.name(), name) : E_FAIL;
}

HRESULT XmlNode::getAttribute(BSTR name, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    VariantInit(value);
    if (!name || !is_element())
        return E_INVALIDARG;
    pugi::xml_attribute found = m_node.attribute(utf8(name).c_str());
    if (!found) {
        value->vt = VT_NULL;
        return S_FALSE;
    }
    return give_variant_text(found.value(), value);
}

HRESULT XmlNode::get_documentElement(IXMLDOMElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    pugi::xml_node root = m_tree->document_element();
    if (!root)
        return S_FALSE;
    *element = new XmlNode(m_tree, root);
    return S_OK;
}

HRESULT XmlNode::load(VARIANT source, VARIANT_BOOL* loaded)
{
    if (loaded)
        *loaded = VARIANT_FALSE;
    if (source.vt != VT_BSTR || !source.bstrVal)
        return E_INVALIDARG;
    std::ifstream in(HostPathFromDevicePath(source.bstrVal), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool ok = in.is_open() && load_bytes(bytes.data(), bytes.size());
    if (!ok)
        parse("", 0, pugi::encoding_auto);
    if (loaded)
        *loaded = ok ? VARIANT_TRUE : VARIANT_FALSE;
    return ok ? S_OK : S_FALSE;
}

HRESULT XmlNode::loadXML(BSTR text, VARIANT_BOOL* loaded)
{
    bool ok = text && parse(text, SysStringByteLen(text), pugi::encoding_utf16_le);
    if (loaded)
        *loaded = ok ? VARIANT_TRUE : VARIANT_FALSE;
    return ok ? S_OK : S_FALSE;
}

XmlNodeList::XmlNodeList(std::shared_ptr<pugi::xml_document> tree, std::vector<pugi::xml_node> nodes)
    : m_tree(std::move(tree))
    , m_nodes(std::move(nodes))
{
}

HRESULT XmlNodeList::QueryInterface(REFIID iid, void** out)
{
    return query(iid, out, { { &IID_IUnknown, static_cast<IXMLDOMNodeList*>(this) }, { &IID_IXMLDOMNodeList, this } });
}

HRESULT XmlNodeList::get_item(LONG index, IXMLDOMNode** node)
{
    bool inside = index >= 0 && static_cast<size_t>(index) < m_nodes.size();
    return give_node(inside ? XmlNode::wrap(m_tree, m_nodes[static_cast<size_t>(index)]) : nullptr, node);
}

HRESULT XmlNodeList::get_length(LONG* length)
{
    if (!length)
        return E_POINTER;
    *length = static_cast<LONG>(m_nodes.size());
    return S_OK;
}

HRESULT XmlNodeList::nextNode(IXMLDOMNode** node)
{
    bool more = m_next < m_nodes.size();
    IXMLDOMNode* next = more ? XmlNode::wrap(m_tree, m_nodes[m_next]) : nullptr;
    if (more)
        ++m_next;
    return give_node(next, node);
}

HRESULT XmlNodeList::reset()
{
    m_next = 0;
    return S_OK;
}

XmlAttributeMap::XmlAttributeMap(std::shared_ptr<pugi::xml_document> tree, pugi::xml_node element)
    : m_tree(std::move(tree))
    , m_element(element)
{
}

HRESULT XmlAttributeMap::QueryInterface(REFIID iid, void** out)
{
    return query(iid, out,
                 { { &IID_IUnknown, static_cast<IXMLDOMNamedNodeMap*>(this) }, { &IID_IXMLDOMNamedNodeMap, this } });
}

HRESULT XmlAttributeMap::getNamedItem(BSTR name, IXMLDOMNode** node)
{
    if (!name) {
        if (node)
            *node = nullptr;
        return E_INVALIDARG;
    }
    pugi::xml_attribute found = m_element.attribute(utf8(name).c_str());
    return give_node(found ? XmlNode::wrap(m_tree, {}, found) : nullptr, node);
}

HRESULT XmlAttributeMap::get_item(LONG index, IXMLDOMNode** node)
{
    pugi::xml_attribute at = m_element.first_attribute();
    for (LONG i = 0; at && i < index; ++i)
        at = at.next_attribute();
    return give_node(index >= 0 && at ? XmlNode::wrap(m_tree, {}, at) : nullptr, node);
}

HRESULT XmlAttributeMap::get_length(LONG* length)
{
    if (!length)
        return E_POINTER;
    LONG n = 0;
    for (pugi::xml_attribute at = m_element.first_attribute(); at; at = at.next_attribute())
        ++n;
    *length = n;
    return S_OK;
}

}
