#include <api/Connection.h>
#include "ApiFixture.h"

namespace {

intptr_t ReturnContext(void* context, void*)
{
    return reinterpret_cast<intptr_t>(context);
}

intptr_t AddOne(void*, void* parameter)
{
    return *static_cast<int*>(parameter) + 1;
}

// Unregisters itself while it runs and registers a successor under the same name.
intptr_t ReplaceSelf(void*, void*)
{
    QV_UnregisterFunction("Service/Replace");
    QV_RegisterFunction("Service/Replace", &ReturnContext, reinterpret_cast<void*>(99));
    return 5;
}

using NamedFunctions = ApiFixture;

TEST_F(NamedFunctions, CallOfUnknownNameReturnsZeroWithoutCalling)
{
    EXPECT_EQ(QV_CallFunction(kFunctionSendPacket, nullptr), 0);
    NamedFunctionProc proc = &AddOne;
    void* context = &proc;
    EXPECT_EQ(QV_GetFunctionProcAddress(kFunctionSendPacket, &proc, &context), 0);
    EXPECT_EQ(proc, &AddOne);
    EXPECT_EQ(context, &proc);
}

TEST_F(NamedFunctions, CallPassesParameterAndReturnsPointerSizedResult)
{
    QV_RegisterFunction("Math/AddOne", &AddOne, nullptr);
    int x = 41;
    EXPECT_EQ(QV_CallFunction("Math/AddOne", &x), 42);
    void* big = reinterpret_cast<void*>(static_cast<uintptr_t>(0x123456789abcULL));
    QV_RegisterFunction("Service/GetMyHandle", &ReturnContext, big);
    EXPECT_EQ(QV_CallFunction("Service/GetMyHandle", nullptr), reinterpret_cast<intptr_t>(big));
}

TEST_F(NamedFunctions, SecondRegistrationReplacesAndOneUnregisterRemoves)
{
    QV_RegisterFunction("Overview/CreateSection", &ReturnContext, reinterpret_cast<void*>(1));
    QV_RegisterFunction("Overview/CreateSection", &ReturnContext, reinterpret_cast<void*>(2));
    EXPECT_EQ(QV_CallFunction("Overview/CreateSection", nullptr), 2);
    QV_UnregisterFunction("Overview/CreateSection");
    EXPECT_EQ(QV_GetFunctionProcAddress("Overview/CreateSection", nullptr, nullptr), 0);
    QV_UnregisterFunction("Overview/CreateSection");
}

TEST_F(NamedFunctions, LookupWritesOnlyTheOutsGiven)
{
    QV_RegisterFunction("Contact/Properties", &ReturnContext, reinterpret_cast<void*>(3));
    EXPECT_EQ(QV_GetFunctionProcAddress("Contact/Properties", nullptr, nullptr), 1);
    NamedFunctionProc proc = nullptr;
    EXPECT_EQ(QV_GetFunctionProcAddress("Contact/Properties", &proc, nullptr), 1);
    EXPECT_EQ(proc, &ReturnContext);
    void* context = nullptr;
    EXPECT_EQ(QV_GetFunctionProcAddress("Contact/Properties", nullptr, &context), 1);
    EXPECT_EQ(context, reinterpret_cast<void*>(3));
}

TEST_F(NamedFunctions, NamesDifferByCase)
{
    QV_RegisterFunction("Messaging/Chat/Contact", &ReturnContext, reinterpret_cast<void*>(1));
    EXPECT_EQ(QV_GetFunctionProcAddress("messaging/chat/contact", nullptr, nullptr), 0);
}

TEST_F(NamedFunctions, ProcedureMayReplaceItselfWhileRunning)
{
    QV_RegisterFunction("Service/Replace", &ReplaceSelf, nullptr);
    EXPECT_EQ(QV_CallFunction("Service/Replace", nullptr), 5);
    EXPECT_EQ(QV_CallFunction("Service/Replace", nullptr), 99);
}

TEST_F(NamedFunctions, CleanupForgetsRegistrations)
{
    QV_RegisterFunction("Windows/Group/Join", &ReturnContext, reinterpret_cast<void*>(1));
    QV_API_Cleanup();
    EXPECT_EQ(QV_CallFunction("Windows/Group/Join", nullptr), 0);
}

}
