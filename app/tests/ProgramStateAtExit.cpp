// The program's static initialisation makes the api library's state before any test runs, and its
// shutdown frees it; this test program frees it when it ends, listing the tests included.
#include <api/Library.h>

namespace {

struct ApiStateAtExit {
    ~ApiStateAtExit() { QV_API_Cleanup(); }
};

const ApiStateAtExit g_cleanup;

}
