#pragma once
// Record and compare: a microphone control on the book's pages where items are tapped. Holding
// it records the learner; on release the app plays the item last tapped on the page (the
// model), then the recording, and shows both as waveforms in a small panel that a tap outside
// it, or Back, closes. Recordings stay in memory, the last one per item (AppState::recordings).
#include <memory>
#include <string>

#include "runtime/container.h"
#include "shell/app_state.h"

namespace lessons {

inline const std::string MIC_NAME = "mcMic";
inline const std::string MIC_PANEL_NAME = "mcRecordPanel";
inline const std::string MIC_HINT_NAME = "mcMicHint";
inline const std::string RECORDING_SOUND = "learnerRecording";

inline const std::string MIC_HINT_NO_ITEM = "पहले कोई अक्षर छूइए";
inline const std::string MIC_HINT_TOO_SHORT = "माइक दबाए रखकर बोलिए";
inline const std::string MIC_NO_DEVICE = "माइक्रोफ़ोन नहीं मिला";
inline const std::string MIC_DENIED = "माइक्रोफ़ोन की अनुमति नहीं मिली";
inline const std::string MIC_LABEL_MODEL = "आवाज़";
inline const std::string MIC_LABEL_LEARNER = "आपकी आवाज़";

// The page controller `owner` has tappable items: the microphone control shows while it is on
// the stage (it is made on the main timeline the first time).
void offerMicrophone(AppState& app, rt::DisplayObject& owner);

// The length in ms of the last recording of the current model item, or -1 when there is none.
int recordingMsOfModel(const AppState& app);

class MicControl;

}  // namespace lessons
