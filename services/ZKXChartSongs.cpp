#include "services/ZKXChartSongs.h"

#include "ZKXDataProvider/StringUtils.h"
#include "platform/Utils.h"

namespace ZKXChartSongs {

platform::Error emptyChartError() {
    return Utils::errorWithDomain(kEmptyDataDomain, kEmptyDataCode, "No itunes Info");
}

std::string largeImageURL(const std::string& imageURL) {
    return StringUtils::replacingOccurrences(imageURL, "170x170", "400x400");
}

}  // namespace ZKXChartSongs
