#pragma once
// The i-th of a student's stored notifications, with the texts of a real one (a title of 20
// or so characters, a sentence of content, its source, host and room): the benchmarks'
// years of notifications. Its times are the caller's.
#include <cstdint>
#include <string>

#include "store/records/SchoolNotifyXMPP.h"

namespace campus_test {

inline SchoolNotifyXMPP sampleNotification(long i, const char* kind, std::int64_t umcid) {
    SchoolNotifyXMPP s;
    const std::string id = std::to_string(i + 1);
    s.conid = i + 1;
    s.spno = "2026" + id;
    s.spname = kind;
    s.umcid = umcid;
    s.title = "关于第" + id + "周教学安排的通知";
    s.content = "各位同学：第" + id + "周的课程按原计划进行，请按时到课。";
    s.source = "教务处";
    s.host = "校团委";
    s.classroom = "教二101";
    s.multif = 0;
    s.expire = 0;
    s.answerinfo = "";
    s.replycontent = "";
    return s;
}

}  // namespace campus_test
