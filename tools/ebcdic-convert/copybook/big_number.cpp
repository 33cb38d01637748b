/*
 * Keeps a number as 32-bit limbs, least significant first, with used_ counting them up to the
 * highest nonzero one, so zero has used_ == 0. Trim restores that count where an operation may
 * clear the top limb, and BitLength and Compare rely on it. Limbs from used_ up hold zero; bits
 * that would pass limb kLimbs are dropped.
 */
#include "copybook/big_number.h"

#include <algorithm>

namespace copybook {

BigNumber::BigNumber(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    used_ = 2;
    Trim();
}

void BigNumber::Trim() {
    while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
}

// 2^32 has limbs {0, 1}: 32 for the lower limb plus 1 for the top gives 33.
int BigNumber::BitLength() const {
    if (used_ == 0) return 0;
    int bits = (used_ - 1) * 32;
    for (std::uint32_t top = limbs_[used_ - 1]; top != 0; top >>= 1) ++bits;
    return bits;
}

// Reads both limbs whatever used_ is, as unused ones hold zero.
std::uint64_t BigNumber::Low64() const { return limbs_[0] | static_cast<std::uint64_t>(limbs_[1]) << 32; }

void BigNumber::MultiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < used_; ++i) {
        // Fits 64 bits: (2^32 - 1)^2 plus a carry below 2^32 stays under 2^64.
        const std::uint64_t product = static_cast<std::uint64_t>(limbs_[i]) * factor + carry;
        limbs_[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0 && used_ < kLimbs) limbs_[used_++] = static_cast<std::uint32_t>(carry);
    Trim();
}

void BigNumber::MultiplyPowerOf10(int exponent) {
    // 10^9 is the largest power of ten that fits a limb: exponent 20 multiplies by 10^9 twice,
    // then by 100.
    for (; exponent >= 9; exponent -= 9) MultiplySmall(1000000000);
    static constexpr std::uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (exponent > 0) MultiplySmall(kPowers[exponent]);
}

void BigNumber::ShiftLeft(int bits) {
    if (used_ == 0 || bits <= 0) return;
    const int limbs = bits / 32;
    const int rest = bits % 32;
    const int used = std::min(kLimbs, used_ + limbs + 1);
    // Goes from the top down, as each limb is built from old values at or below its own place.
    for (int i = used - 1; i >= 0; --i) {
        const int from = i - limbs;
        std::uint32_t value = from >= 0 && from < used_ ? limbs_[from] << rest : 0;
        // When rest is 0 the shift would be by 32, which is undefined for a 32-bit value.
        if (rest != 0 && from - 1 >= 0 && from - 1 < used_) value |= limbs_[from - 1] >> (32 - rest);
        limbs_[i] = value;
    }
    used_ = used;
    Trim();
}

void BigNumber::ShiftRightOne() {
    for (int i = 0; i < used_; ++i) {
        limbs_[i] = limbs_[i] >> 1 | (i + 1 < used_ ? limbs_[i + 1] << 31 : 0);
    }
    Trim();
}

void BigNumber::Add(const BigNumber& other) {
    const int used = std::max(used_, other.used_);
    std::uint64_t carry = 0;
    for (int i = 0; i < used; ++i) {
        const std::uint64_t sum = static_cast<std::uint64_t>(i < used_ ? limbs_[i] : 0) +
                                  (i < other.used_ ? other.limbs_[i] : 0) + carry;
        limbs_[i] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
    used_ = used;
    if (carry != 0 && used_ < kLimbs) limbs_[used_++] = static_cast<std::uint32_t>(carry);
}

void BigNumber::Subtract(const BigNumber& other) {
    std::int64_t borrow = 0;
    for (int i = 0; i < used_; ++i) {
        std::int64_t difference = static_cast<std::int64_t>(limbs_[i]) - (i < other.used_ ? other.limbs_[i] : 0) - borrow;
        borrow = difference < 0 ? 1 : 0;
        if (difference < 0) difference += static_cast<std::int64_t>(1) << 32;
        limbs_[i] = static_cast<std::uint32_t>(difference);
    }
    Trim();
}

int Compare(const BigNumber& a, const BigNumber& b) {
    // Without leading zero limbs, the number with more limbs is the larger.
    if (a.used_ != b.used_) return a.used_ < b.used_ ? -1 : 1;
    for (int i = a.used_ - 1; i >= 0; --i) {
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace copybook
