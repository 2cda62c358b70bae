// The version-2 login service (SOAP 1.2): the student's login and the push token.
#include "local-school/LocalSchool.h"

namespace localschool::loginservice {
namespace {

Service makeLoginService() {
    Service s{"login", Soap::V12, {"PELXMainServiceV2.asmx"}, {}, {}};
    s.operations["loginverifystudent_V2"] = [](const Call& c) { return Result::record(loginAnswer(c)); };
    // The sample school has no teachers' accounts.
    s.operations["loginverifyteacherfd_V2"] = [](const Call&) { return Result::record({{"bid", "0"}}); };
    s.operations["modifyApns_iphoneid1_B"] = [](const Call&) { return Result::boolean(true); };
    return s;
}

const ServiceRegistration registration(makeLoginService);

}  // namespace
}  // namespace localschool::loginservice
