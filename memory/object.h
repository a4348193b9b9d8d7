#pragma once
// Object life cycle: every object lives in a MemAlloc(MemKindObject) block and is constructed in
// place only when the allocation succeeded. destroy(flags) runs the destructor; bit 0 also frees
// the block.
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "memory/allocator.h"

constexpr uint32_t DestroyAndFree = 0x1;

// Allocates and constructs a T; null when the allocation fails.
template <class T, class... Args>
T* NewObject(Args&&... args) {
    static_assert(alignof(T) <= MemAlignment,
                  "the memory manager's blocks are aligned enough for T");
    void* block = MemAlloc(MemKindObject, sizeof(T));
    if (block == nullptr) return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

// Runs the (virtual) destructor of object and, with DestroyAndFree, frees its block. Nothing
// deletes objects with a delete expression; still, a class with a virtual destructor gets a
// deleting destructor, which frees through the class's operator delete: the roots of the class
// families declare it as MemFree, where every object's block comes from.
template <class T>
void DestroyObject(T* object, uint32_t flags) {
    if (object == nullptr) return;
    void* block;
    if constexpr (std::is_polymorphic_v<T>) {
        block = dynamic_cast<void*>(object);  // the most derived object starts the block
    } else {
        block = object;
    }
    object->~T();
    if (flags & DestroyAndFree) MemFree(block);
}
