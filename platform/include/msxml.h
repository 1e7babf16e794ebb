// The XML document object model: a document made by CoCreateInstance(CLSID_DOMDocument), loaded
// from a file or text, read as a tree of nodes. Only reading is offered.
#pragma once

#include <windows.h>
#include <win/com.h>

typedef enum tagDOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
} DOMNodeType;

struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;

// Absent relatives answer S_FALSE and a null node.
struct IXMLDOMNode : IUnknown {
  STDMETHOD(get_nodeName)(BSTR* name) PURE;
  // A text, attribute, comment or CDATA node's text as VT_BSTR; VT_NULL for elements and documents.
  STDMETHOD(get_nodeValue)(VARIANT* value) PURE;
  STDMETHOD(get_nodeType)(DOMNodeType* type) PURE;
  STDMETHOD(get_parentNode)(IXMLDOMNode** parent) PURE;
  STDMETHOD(get_childNodes)(IXMLDOMNodeList** children) PURE;
  STDMETHOD(get_firstChild)(IXMLDOMNode** child) PURE;
  STDMETHOD(get_nextSibling)(IXMLDOMNode** sibling) PURE;
  // An element's attributes; null (S_FALSE) for other nodes.
  STDMETHOD(get_attributes)(IXMLDOMNamedNodeMap** attributes) PURE;
  // The text of the node and everything under it.
  STDMETHOD(get_text)(BSTR* text) PURE;
  STDMETHOD(selectNodes)(BSTR path, IXMLDOMNodeList** nodes) PURE;
  STDMETHOD(selectSingleNode)(BSTR path, IXMLDOMNode** node) PURE;
};

struct IXMLDOMNodeList : IUnknown {
  STDMETHOD(get_item)(LONG index, IXMLDOMNode** node) PURE;
  STDMETHOD(get_length)(LONG* length) PURE;
  STDMETHOD(nextNode)(IXMLDOMNode** node) PURE;
  STDMETHOD(reset)() PURE;
};

struct IXMLDOMNamedNodeMap : IUnknown {
  STDMETHOD(getNamedItem)(BSTR name, IXMLDOMNode** node) PURE;
  STDMETHOD(get_item)(LONG index, IXMLDOMNode** node) PURE;
  STDMETHOD(get_length)(LONG* length) PURE;
};

struct IXMLDOMElement : IXMLDOMNode {
  STDMETHOD(get_tagName)(BSTR* name) PURE;
  // VT_BSTR, or VT_NULL and S_FALSE when the element lacks it.
  STDMETHOD(getAttribute)(BSTR name, VARIANT* value) PURE;
};

struct IXMLDOMDocument : IXMLDOMNode {
  STDMETHOD(get_documentElement)(IXMLDOMElement** element) PURE;
  // From a device path given as VT_BSTR; a file that is not well-formed XML answers S_FALSE and
  // VARIANT_FALSE, and leaves the document empty.
  STDMETHOD(load)(VARIANT source, VARIANT_BOOL* loaded) PURE;
  STDMETHOD(loadXML)(BSTR text, VARIANT_BOOL* loaded) PURE;
};

DEFINE_GUID(IID_IXMLDOMNode, 0x2933BF80, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMDocument, 0x2933BF81, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMNodeList, 0x2933BF82, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMNamedNodeMap, 0x2933BF83, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMElement, 0x2933BF86, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(CLSID_DOMDocument, 0x2933BF90, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
