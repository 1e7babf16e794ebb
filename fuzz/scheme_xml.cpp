// Arbitrary bytes as a home-screen scheme file, read through the XML document object model the
// way a home screen reads it: the root, every element's children and attributes, the plug-ins.
#include "com/XmlDocument.h"

#include <cstddef>
#include <cstdint>

namespace {

void walk(IXMLDOMNode* node, int depth)
{
    BSTR text = nullptr;
    if (SUCCEEDED(node->get_nodeName(&text)))
        SysFreeString(text);
    VARIANT value;
    if (SUCCEEDED(node->get_nodeValue(&value)))
        VariantClear(&value);
    IXMLDOMNamedNodeMap* attributes = nullptr;
    if (node->get_attributes(&attributes) == S_OK) {
        LONG count = 0;
        attributes->get_length(&count);
        for (LONG i = 0; i < count && i < 64; ++i) {
            IXMLDOMNode* attribute = nullptr;
            if (attributes->get_item(i, &attribute) == S_OK) {
                walk(attribute, depth + 1);
                attribute->Release();
            }
        }
        BSTR name = SysAllocString(u"name");
        IXMLDOMNode* named = nullptr;
        if (attributes->getNamedItem(name, &named) == S_OK)
            named->Release();
        SysFreeString(name);
        attributes->Release();
    }
    if (depth > 32)
        return;
    IXMLDOMNode* child = nullptr;
    node->get_firstChild(&child);
    while (child) {
        walk(child, depth + 1);
        IXMLDOMNode* next = nullptr;
        child->get_nextSibling(&next);
        child->Release();
        child = next;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    auto* document = new platform::com::XmlNode;
    document->load_bytes(data, size);
    IXMLDOMElement* root = nullptr;
    if (document->get_documentElement(&root) == S_OK) {
        walk(root, 0);
        BSTR text = nullptr;
        if (SUCCEEDED(root->get_text(&text)))
            SysFreeString(text);
        BSTR path = SysAllocString(u"//plugin[@clsid]");
        IXMLDOMNodeList* plugins = nullptr;
        if (root->selectNodes(path, &plugins) == S_OK) {
            IXMLDOMNode* plugin = nullptr;
            BSTR clsid_name = SysAllocString(u"clsid");
            while (plugins->nextNode(&plugin) == S_OK) {
                IXMLDOMElement* element = nullptr;
                if (plugin->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)) == S_OK) {
                    VARIANT clsid;
                    if (SUCCEEDED(element->getAttribute(clsid_name, &clsid)))
                        VariantClear(&clsid);
                    element->Release();
                }
                plugin->Release();
            }
            SysFreeString(clsid_name);
            plugins->Release();
        }
        SysFreeString(path);
        root->Release();
    }
    document->Release();
    return 0;
}
