/*
 * Only a null name selects standard output; an empty one still makes a FileSink.
 */
#include "ListSink.h"

#include "FileSink.h"
#include "StdoutSink.h"

std::unique_ptr<ListSink> MakeListSink(const char* outputFile)
{
    if (outputFile)
        return std::make_unique<FileSink>(outputFile);
    return std::make_unique<StdoutSink>();
}
