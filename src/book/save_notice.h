#pragma once
#include <string>

#include "shell/app_state.h"

namespace book {

// The learner's one word that the bookmarks could not be written: a short line in Hindi over
// the bottom of the stage for a few seconds, once a run (the marks stay in memory meanwhile).
// The log gets `detail` (the folder and the error) every time.
void bookmarksNotSaved(AppState& state, const std::string& detail);

// The same for the learner's record (the page to continue at, what was heard, the settings),
// a notice of its own just above the bookmarks' one.
void recordNotSaved(AppState& state, const std::string& detail);

// The store is there but cannot be read (another user's file, say): the learner is told once a
// run, above the other two, that the marks and progress kept there are not shown; the store is
// left as it is.
void storeNotRead(AppState& state, const std::string& detail);

inline const std::string SAVE_NOTICE_NAME = "mcSaveNotice";
inline const std::string SAVE_NOTICE_TEXT = "बुकमार्क सहेजे नहीं जा सके";
inline const std::string RECORD_NOTICE_NAME = "mcRecordNotice";
inline const std::string RECORD_NOTICE_TEXT = "आपकी प्रगति सहेजी नहीं जा सकी";
inline const std::string READ_NOTICE_NAME = "mcReadNotice";
inline const std::string READ_NOTICE_TEXT = "आपके बुकमार्क और प्रगति पढ़े नहीं जा सके";
inline constexpr int SAVE_NOTICE_MS = 4000;

}  // namespace book
