// Unsigned integers of a few thousand bits, on the stack: enough for the
// exact arithmetic of converting floating point to decimal and back.
#pragma once

#include <cstdint>

namespace copybook {

class BigNumber {
public:
    static constexpr int kLimbs = 160;  // 5120 bits

    BigNumber() = default;
    explicit BigNumber(std::uint64_t value);

    bool IsZero() const { return used_ == 0; }
    int BitLength() const;
    std::uint64_t Low64() const;

    void MultiplySmall(std::uint32_t factor);
    void MultiplyPowerOf10(int exponent);
    void ShiftLeft(int bits);
    void ShiftRightOne();
    void Add(const BigNumber& other);
    // *this -= other, which is not larger.
    void Subtract(const BigNumber& other);

    friend int Compare(const BigNumber& a, const BigNumber& b);

private:
    void Trim();

    std::uint32_t limbs_[kLimbs] = {};
    int used_ = 0;
};

int Compare(const BigNumber& a, const BigNumber& b);

}  // namespace copybook
