#pragma once

#include <api/Api.h>

#include <gtest/gtest.h>

// Each test starts and ends without library state, as a fresh process would.
class ApiFixture : public testing::Test {
protected:
    void SetUp() override { QV_API_Cleanup(); }
    void TearDown() override { QV_API_Cleanup(); }
};
