#include "tools/convert/conversion_report.h"

namespace {
constexpr uint32_t kPlacesShown = 3;
}

void ConversionReport::note(const std::string& feature, const std::string& where) {
    Occurrences& o = features_[feature];
    if (o.count < kPlacesShown) o.firstPlaces += (o.count ? "; " : "") + where;
    ++o.count;
}

uint32_t ConversionReport::count(const std::string& feature) const {
    auto it = features_.find(feature);
    return it == features_.end() ? 0 : it->second.count;
}

std::string ConversionReport::text() const {
    std::string out;
    for (const auto& [feature, o] : features_) {
        out += feature + ": " + std::to_string(o.count) + (o.count == 1 ? " time" : " times") + " (" + o.firstPlaces;
        out += o.count > kPlacesShown ? "; ...)\n" : ")\n";
    }
    return out;
}
