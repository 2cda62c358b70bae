// Decoding a large answer into records, beside a plain libxml2 parse of the same bytes, at
// 1,000 and 5,000 rows (about 0.4 and 2 MB): the decode should stay within 1.4 times the
// plain parse, and its time per byte the same at both sizes. At 40,000 rows (about 16 MB, what
// the transport takes at most: the worst a list can cost) the first 5,000 are kept and the
// rest only skipped.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>

#include <algorithm>
#include <string>

#include "platform/foundation/Log.h"
#include "soap/core/SoapAnswer.h"
#include "soap/core/SoapTable.h"

#define BenchSvc_RECORDS(RECORD, LIST, S) \
    RECORD(S, Row)                        \
    LIST(S, ArrayOfRow, Row, BenchSvc_Row, addRow)

#define BenchSvc_Row_FIELDS(F) \
    F(Id_, Number)             \
    F(bname, Text)             \
    F(intr, Text)              \
    F(kcmc, Text)              \
    F(jsxm, Text)              \
    F(skdd, Text)              \
    F(sksj, Text)              \
    F(xq, Number)              \
    F(zc, Text)                \
    F(bz, Text)

#define BenchSvc_OPERATIONS(OP, S) OP(S, REQ, GetRows, BenchSvc_ArrayOfRow)
#define BenchSvc_GetRows_FIELDS(F) F(mcid, Number)

SOAP_RECORDS(BenchSvc)
SOAP_RECORD_DEFINITIONS(BenchSvc)

namespace {

std::string answer(int rows) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<GetRowsResponse xmlns=\"http://www.pelx.example/pelxwebservice/\"><GetRowsResult>";
    for (int i = 0; i < rows; ++i) {
        std::string n = std::to_string(i);
        s += "<Row><Id>" + n + "</Id><bname>Building " + n +
             " of the east campus</bname>"
             "<intr>Introduction text &amp;lt;" +
             n +
             "&amp;gt; for the row</intr>"
             "<kcmc>高等数学 Advanced Mathematics " +
             n +
             "</kcmc><jsxm>Teacher Name</jsxm>"
             "<skdd>Room A-" +
             n +
             " main teaching building</skdd><sksj>2026-03-02 08:00:00</sksj>"
             "<xq>" +
             std::to_string(i % 7 + 1) +
             "</xq><zc>1-16 weeks, odd and even</zc>"
             "<bz>Remarks for this row, with a few more words to fill it</bz></Row>";
    }
    s += "</GetRowsResult></GetRowsResponse></soap:Body></soap:Envelope>";
    return s;
}

void PlainLibxml2Parse(benchmark::State& state) {
    const std::string bytes = answer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
        benchmark::DoNotOptimize(doc);
        if (!doc) {
            state.SkipWithError("not read");
            break;
        }
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void DecodeIntoRecords(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string bytes = answer(rows);
    std::size_t kept = 0;
    for (auto _ : state) {
        auto parsed = soap::parseAnswer(bytes, "GetRowsResponse", [](const xmlNode* n) {
            return std::shared_ptr<SoapRecord>(BenchSvc_GetRowsResponse::deserializeNode(n));
        });
        if (!parsed.bodyParts) {
            state.SkipWithError("not read");
            break;
        }
        auto response = std::static_pointer_cast<BenchSvc_GetRowsResponse>(parsed.bodyParts->at(0));
        kept = response->GetRowsResult->Row.size();
        benchmark::DoNotOptimize(response);
    }
    if (kept != std::min<std::size_t>(static_cast<std::size_t>(rows), soap::kMaxListItems))
        state.SkipWithError("wrong row count");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["rows"] = static_cast<double>(kept);
}

}  // namespace

BENCHMARK(PlainLibxml2Parse)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
// Several runs of each size: a single one at 40,000 rows mostly measures the first touch
// of fresh memory.
BENCHMARK(DecodeIntoRecords)->Arg(1000)->Arg(5000)->Arg(40000)->MinTime(1)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    // Keep freed memory in the process: otherwise each iteration pays the page faults of a
    // heap trimmed by the previous one, and the figures depend on the order of runs.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // The line that says a list was cut, once a run, is not what is measured.
    fnd::Log::setSink([](const std::string&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

#undef BenchSvc_RECORDS
#undef BenchSvc_Row_FIELDS
#undef BenchSvc_OPERATIONS
#undef BenchSvc_GetRows_FIELDS
