// Trigger scanner core: finds the trigger commands of a script (the rules
// are in ScanRules.h) and makes their list text in one printer's form
// (ListPrinters.h). Bytes in, text out; it knows nothing of windows or files.
//
// Promises: the script's bytes are read as they are, never copied or
// changed; the work is linear in the script's size whatever its content;
// large scripts are scanned in chunks on several threads, with the same
// results as on one; memory beyond the script is bounded by a few MiB plus
// the list text not yet taken by the sink.
//
// How: each chunk's pattern marks are made and the rules walked over them,
// and its list text printed, on the thread that takes the chunk
// (ChunkPipeline.h); the calling thread hands the chunks' text to the sink in
// the script's order.
#ifndef QUORRIN_CORE_TRIGGERSCANNER_H
#define QUORRIN_CORE_TRIGGERSCANNER_H

#include "ListPrinter.h"
#include "ScriptArrival.h"
#include "TriggerCommand.h"
#include "WholeScriptCheck.h"

#include <cstddef>
#include <string_view>

namespace quorrin
{

// Takes the list text, in the script's order and on the thread that called
// ScanScript, in pieces of any size. Returning false stops the scan.
class TextSink
{
public:
    virtual ~TextSink() = default;
    virtual bool Text(std::string_view text) = 0;
};

// Scans a script's bytes and hands the list text in the printer's form to
// the sink. Returns the number of commands found. Throws std::bad_alloc
// when memory runs out, whichever thread ran out. With whole, no text is
// handed on unless whole says, after the text was made, that the script is
// still whole; once it says not, the scan stops. With arrival, each stretch
// of the script is waited for before it is first read.
std::size_t ScanScript(std::string_view script, const ListPrinter& printer, TextSink& sink,
                       WholeScriptCheck* whole = nullptr, const ScriptArrival* arrival = nullptr);

} // namespace quorrin

#endif
