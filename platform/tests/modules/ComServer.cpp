// An in-process COM server the tests activate through the registry: one class whose objects
// answer a number, and the count of live objects and locks that decides whether it may unload.
#include "ComServerClass.h"
#include "TestComObject.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<int> g_objects { 0 };

class Answer final : public testcom::Counted<ITestAnswer> {
public:
    Answer()
        : Counted(IID_ITestAnswer)
    {
        ++g_objects;
    }
    ~Answer() override { --g_objects; }
    STDMETHODIMP Value(LONG* value) override
    {
        *value = 42;
        return S_OK;
    }
};

}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return testcom::ClassFactory<Answer>::Get(clsid, CLSID_TestAnswer, iid, out, g_objects);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return g_objects == 0 ? S_OK : S_FALSE;
}
