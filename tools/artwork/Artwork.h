#pragma once
// Every picture the client's screens ask for by name, with its size in points and how it
// is drawn. Sizes follow the frames the screens give the pictures; pictures that are
// stretched keep their details inside the cap insets the screens stretch them with.
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace artwork {

struct Picture {
    std::string name;                    // the file's stem, written as "<name>@2x.png"
    double width = 0, height = 0;        // points
    std::function<void(cairo_t*)> draw;  // in points, on a clear canvas
};

const std::vector<Picture>& pictures();

// The pictures of the notices and news screens (NoticesArtwork.cpp).
std::vector<Picture> noticesPictures();
// The pictures of the chat screens (ChatArtwork.cpp).
std::vector<Picture> chatPictures();

// The pictures of the timetable screens (TimetableArtwork.cpp).
std::vector<Picture> timetablePictures();

// The pictures of the grades screen and the campus services' lists (CampusListsArtwork.cpp).
std::vector<Picture> campusListsPictures();

// The pictures of the map screens and the map facility's route icons (MapArtwork.cpp).
std::vector<Picture> mapPictures();
// The pictures of the account screens (AccountArtwork.cpp).
std::vector<Picture> accountPictures();
// The pictures of the academic screens (AcademicArtwork.cpp).
std::vector<Picture> academicPictures();

// The pictures of the roll call and lecture check-in lists (CheckInArtwork.cpp).
std::vector<Picture> checkInPictures();

// The empty-list drawings (160 by 120) that more than one screen's pictures hold.
void nothingFound(cairo_t* cr);
void noNetwork(cairo_t* cr);
// The pictures of the in-class quiz screens (QuizArtwork.cpp).
std::vector<Picture> quizPictures();

// The services hub's item icons (CollegeArtwork.cpp).
std::vector<Picture> collegePictures();

}  // namespace artwork
