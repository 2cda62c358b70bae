#pragma once
// What the in-class quiz and check-in screens share: the pictures a list shows in place of
// rows.

namespace academic {

inline constexpr const char* kNoNetPicture = "vq_no_net_error_bg.png";
inline constexpr const char* kNoDataPicture = "vq_no_data_error_bg.png";

}  // namespace academic
