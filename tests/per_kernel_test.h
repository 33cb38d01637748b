// Tests that run once for each kernel of a table of cases: a case has a
// name, a function and whether that function needs AVX2. Kernels that need
// AVX2 are skipped, with a message, on CPUs without it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cpu_features.h"

template <typename Case>
class PerKernel : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        if (this->GetParam().needs_avx2 && !CpuHasAvx2()) {
            GTEST_SKIP() << "this CPU has no AVX2: " << this->GetParam().name << " is not run";
        }
    }
};

// The test name of each case: its own name.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}
