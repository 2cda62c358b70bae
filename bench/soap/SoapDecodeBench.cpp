// Decoding a large answer (5,000 rows, about 2 MB) into records, beside a plain libxml2
// parse of the same bytes. The decode should stay within twice the plain parse.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>

#include <string>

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

namespace {

const std::string& answer() {
    static const std::string text = [] {
        std::string s =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
            "<GetRowsResponse xmlns=\"http://www.pelx.example/pelxwebservice/\"><GetRowsResult>";
        for (int i = 0; i < 5000; ++i) {
            std::string n = std::to_string(i);
            s += "<Row><Id>" + n + "</Id><bname>Building " + n + " of the east campus</bname>"
                 "<intr>Introduction text &amp;lt;" + n + "&amp;gt; for the row</intr>"
                 "<kcmc>高等数学 Advanced Mathematics " + n + "</kcmc><jsxm>Teacher Name</jsxm>"
                 "<skdd>Room A-" + n + " main teaching building</skdd><sksj>2026-03-02 08:00:00</sksj>"
                 "<xq>" + std::to_string(i % 7 + 1) + "</xq><zc>1-16 weeks, odd and even</zc>"
                 "<bz>Remarks for this row, with a few more words to fill it</bz></Row>";
        }
        s += "</GetRowsResult></GetRowsResponse></soap:Body></soap:Envelope>";
        return s;
    }();
    return text;
}

void PlainLibxml2Parse(benchmark::State& state) {
    const std::string& bytes = answer();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void DecodeIntoRecords(benchmark::State& state) {
    const std::string& bytes = answer();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto parsed = soap::parseAnswer(bytes, "GetRowsResponse", [](const xmlNode* n) {
            return std::shared_ptr<SoapRecord>(BenchSvc_GetRowsResponse::deserializeNode(n));
        });
        auto response = std::static_pointer_cast<BenchSvc_GetRowsResponse>(parsed.bodyParts->at(0));
        rows = response->GetRowsResult->Row.size();
        benchmark::DoNotOptimize(response);
    }
    if (rows != 5000) state.SkipWithError("wrong row count");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["rows"] = static_cast<double>(rows);
}

}  // namespace

BENCHMARK(PlainLibxml2Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeIntoRecords)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    // Keep freed memory in the process: otherwise each iteration pays the page faults of a
    // heap trimmed by the previous one, and the figures depend on the order of runs.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
