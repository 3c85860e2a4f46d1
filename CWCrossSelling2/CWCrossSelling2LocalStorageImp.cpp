/*
 * Serves reads from one in-memory copy: the first read fills it from disk, and an update
 * overwrites it before writing it out, so later reads never go back to the file.
 */
#include "CWCrossSelling2/CWCrossSelling2LocalStorageImp.h"

#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "platform/storage/PropertyListFile.h"

nlohmann::json CWCrossSelling2LocalStorageImp::storedAttributes() {
    if (!storedAttributesCached_)
        storedAttributesCached_ =
            platform::PropertyListFile::read(localAttributesPath()).value_or(nlohmann::json::object());
    return *storedAttributesCached_;
}

void CWCrossSelling2LocalStorageImp::updateWithAttributes(const nlohmann::json& attributes) {
    storedAttributesCached_ = attributes;
    saveAttributes();
}

std::filesystem::path CWCrossSelling2LocalStorageImp::localAttributesPath() {
    return CWCrossSelling2Files::file(CWCrossSelling2Files::kUserAttributes);
}

// Needs a filled cache: the optional is dereferenced unchecked, so updateWithAttributes assigns it
// first.
void CWCrossSelling2LocalStorageImp::saveAttributes() {
    platform::PropertyListFile::write(localAttributesPath(), *storedAttributesCached_);
}
