// What a request's caller is told through its callback: each result code in order.
#pragma once

#include <api/Connection.h>

#include <vector>

struct RequestAnswers {
    std::vector<int64_t> codes;
    static intptr_t Record(void* context, RequestResult* result)
    {
        static_cast<RequestAnswers*>(context)->codes.push_back(result->code);
        return 0;
    }
};
