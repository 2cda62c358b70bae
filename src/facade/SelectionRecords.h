#pragma once
// The records of the course-selection and project-registration lists, read by the facade
// from the services' rows: a course and a project, each field as the school wrote it (a
// missing one stays missing).
#include <optional>
#include <string>

// A course of a course-selection list ("Prog_XK"): texts only, its selection number "xkkh"
// and the credit "xf" among them.
struct ElectiveCourse {
    std::optional<std::string> xkkh, kcmc, kcdm, jsxm, sksj, skdd, xf, zxs, qssjz, rs, yl, kcgs, kcxz, xqbs, kkxy, xzdx,
        mxdx, xfxz, kxkg, txkg;
};

// A project of the project registration ("Prog"): its name, id and description, and three
// numbers nothing reads.
struct ProjectEntry {
    std::optional<std::string> lname, lid, describe;
    std::optional<double> ch, type, xktype;
};
