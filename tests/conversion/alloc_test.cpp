// The conversion loop takes no heap memory: this binary replaces the
// global operator new and counts its calls while a run converts
// thousands of lines through the stand-in platform layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "../platform/fake_platform.hpp"
#include "records.hpp"

namespace {

bool counting = false;
int allocations = 0;

void* allocate(std::size_t size) {
    if (counting) {
        ++allocations;
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t /*size*/) noexcept { std::free(memory); }

namespace {

TEST(Memory, TheCounterSeesAllocations) {
    counting = true;
    allocations = 0;
    // Held in a volatile pointer: an allocation whose result nothing
    // looks at may be left out altogether.
    int* volatile held = new int(1);
    delete held;
    counting = false;
    EXPECT_EQ(allocations, 1);
}

TEST(Memory, ConvertingLinesAllocatesNothing) {
    constexpr int lines = 5000;
    std::string list;
    for (int i = 0; i < lines; ++i) {
        list += (i % 3 == 0) ? "README" : "FILE" + std::to_string(i) + ".TXT";
        list += i % 7 == 0 ? "\r\n" : " A description of some length, number " + std::to_string(i) + "\r\n";
    }
    list += std::string(600, 'x') + "\r\n";  // a long line: cut into three pieces
    fake::reset(list);
    fake::world.readSizes = {1024, 700, 13};
    fake::world.out.reserve(std::size_t{lines + 3} * records::size);  // the stand-in's own capture must not allocate

    allocations = 0;
    counting = true;
    const std::uint8_t status = fake::run_program(" list.txt /new");
    counting = false;

    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake::world.out.size(), (lines + 3) * records::size);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
