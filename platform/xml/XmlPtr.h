#pragma once
// Owners of libxml2 objects: each frees its object with libxml2's own release
// function in its destructor. Move-only, like std::unique_ptr, which they are.
// Follow the object's own thread rules (one thread at a time per document).

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>

namespace platform::xml {

template <typename T, void (*Release)(T*)>
struct Releaser {
    void operator()(T* object) const noexcept {
        if (object) Release(object);
    }
};

inline void releaseString(xmlChar* text) {
    xmlFree(text);
}

using ParserContextPtr = std::unique_ptr<xmlParserCtxt, Releaser<xmlParserCtxt, xmlFreeParserCtxt>>;
using DocPtr = std::unique_ptr<xmlDoc, Releaser<xmlDoc, xmlFreeDoc>>;
using XPathContextPtr = std::unique_ptr<xmlXPathContext, Releaser<xmlXPathContext, xmlXPathFreeContext>>;
using XPathObjectPtr = std::unique_ptr<xmlXPathObject, Releaser<xmlXPathObject, xmlXPathFreeObject>>;
using StringPtr = std::unique_ptr<xmlChar, Releaser<xmlChar, releaseString>>;

}  // namespace platform::xml
