#pragma once
// Compile-time checks for code that clears a run of fields with one MemFill: the run is right
// only while its fields keep their order and hold plain data.
#include <cstddef>
#include <type_traits>

// Where a field lies in its class and whether a byte fill may clear it.
struct FieldSpan {
    std::size_t offset;
    std::size_t size;
    std::size_t align;
    bool plain;  // trivially copyable: no constructor, destructor or hidden state to break
};

// A field of Class. offsetof on a class with virtual operations or bases is conditionally
// supported (GCC and Clang support it): wrap the uses in a -Winvalid-offsetof pragma.
#define VX_FIELD_SPAN(Class, field)                                                    \
    FieldSpan {                                                                        \
        offsetof(Class, field), sizeof(Class::field), alignof(decltype(Class::field)), \
            std::is_trivially_copyable<decltype(Class::field)>::value                  \
    }

// Stands for the end of Class, as the last entry of a run that reaches it.
template <typename Class>
constexpr FieldSpan ClassEnd() {
    return {sizeof(Class), 0, alignof(Class), true};
}

// True when every entry but the last is plain and each entry starts where the one before it ends,
// give or take the padding its alignment needs. The last entry is the field just after the run
// (or ClassEnd), which is not cleared and closes it. A field declared inside the run but left out
// of the list, or declared out of order, breaks the chain.
template <std::size_t N>
constexpr bool IsPlainFieldRun(const FieldSpan (&fields)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const std::size_t end = fields[i].offset + fields[i].size;
        const FieldSpan& next = fields[i + 1];
        if (!fields[i].plain || next.offset < end || next.offset - end >= next.align) return false;
    }
    return N > 1;
}
