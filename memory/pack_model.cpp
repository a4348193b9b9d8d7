#include "memory/pack_model.h"

#include <cstddef>

namespace {

template <typename Table>
void SetHalf(Table& table) {
    uint16_t* p = reinterpret_cast<uint16_t*>(&table);
    for (std::size_t i = 0; i < sizeof(Table) / sizeof(uint16_t); i++) p[i] = PackProbabilityHalf;
}

}  // namespace

void PackModel::reset() {
    SetHalf(isMatch);
    SetHalf(repeat);
    SetHalf(literal);
    SetHalf(gammaPrefix);
    SetHalf(gammaBits);
}
