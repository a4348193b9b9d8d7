#pragma once
// What a conversion could not carry over: features the VXmu format cannot express, with where
// they occur and how often. An empty report means the song converted completely.
#include <cstdint>
#include <map>
#include <string>

class ConversionReport {
public:
    // Records one occurrence of a feature at a place ("pattern 3 row 12 channel 2", "instrument 4").
    void note(const std::string& feature, const std::string& where);
    bool empty() const { return features_.empty(); }
    uint32_t count(const std::string& feature) const;
    // One line per feature: its name, how often, and the first few places.
    std::string text() const;

private:
    struct Occurrences {
        uint32_t count = 0;
        std::string firstPlaces;
    };
    std::map<std::string, Occurrences> features_;
};
