// Tests that run once for each kernel of a family, walking the family's list
// (kernels.h), and once more for the public function that runs the kernel
// chosen for this CPU. A kernel this CPU does not support is skipped, and
// named as skipped.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "kernels.h"

// Every kernel of `kernels`, then `chosen` under the name `public_name`.
template <typename Function>
std::vector<KernelEntry<Function>> KernelsAndPublicFunction(std::span<const KernelEntry<Function>> kernels,
                                                            const char* public_name, Function chosen) {
    std::vector<KernelEntry<Function>> cases(kernels.begin(), kernels.end());
    cases.push_back({public_name, chosen, [](const CpuFeatures&) { return true; }});
    return cases;
}

template <typename Function>
class PerKernel : public testing::TestWithParam<KernelEntry<Function>> {
  protected:
    void SetUp() override {
        if (!this->GetParam().supported()) {
            GTEST_SKIP() << "kernel " << this->GetParam().name << " skipped: this CPU does not support it";
        }
    }
};

// The test name of each case: its kernel's name.
template <typename Function>
std::string KernelName(const testing::TestParamInfo<KernelEntry<Function>>& info) {
    return info.param.name;
}
