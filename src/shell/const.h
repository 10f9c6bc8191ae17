#pragma once
#include <string>

// App-wide constants, settings and event names. Settings whose values are ours live here and
// nowhere else.
struct Const {
  static inline const std::string strAppName = "Dravilo";
  static constexpr int STAGE_WIDTH = 750;
  static constexpr int STAGE_HEIGHT = 1334;
  static inline const std::string SHARED_OBJ_NAME = "Dravilo_free";

  // Bubbling events.
  static inline const std::string GO_TO_CREDITS = "GO_TO_CREDITS";
  static inline const std::string SPIN_FRONT = "SPIN_FRONT";
  static inline const std::string HIDE_DIM = "HIDE_DIM";
  static inline const std::string CARD_FADE_OUT = "CARD_FADE_OUT";

  // Store edition: hides the donation buttons, shows the store links and the other-apps strip.
  // The build's setting; a run takes it into its configuration (RunConfig), where a test may
  // choose the other edition.
  static constexpr bool isGooglePlayStore = true;

  // Outbound addresses (settings).
  static inline const std::string strApplicationURL = "https://play.google.com/store/apps/details?id=app.dravilo.free";
  static inline const std::string strMoreApps = "https://play.google.com/store/apps/dev?id=dravilo.apps";
  static inline const std::string strSocialPage = "https://www.facebook.com/dravilo.app";
  static inline const std::string strAppUrlA = "https://play.google.com/store/apps/details?id=app.dravilo.namaz";
  static inline const std::string strAppUrlB = "https://play.google.com/store/apps/details?id=app.dravilo.duas";
  static inline const std::string strAppUrlC = "https://play.google.com/store/apps/details?id=app.dravilo.tajweed";
  static inline const std::string strPartTwoURL = "https://play.google.com/store/apps/details?id=app.dravilo.part2";
  static inline const std::string strYouTubeChannel = "https://www.youtube.com/@dravilo";
  static inline const std::string strYouTubeQuery = "view_as=subscriber&sub_confirmation=1";
  static inline const std::string strMakerEmail = "support@dravilo.app";
  static inline const std::string strPaymentURL = "https://www.paypal.com/cgi-bin/webscr";
  static inline const std::string strHostedButtonId = "DRAVILO7Q2K9X";

  // The share description: two sentences run together, then the store address.
  static std::string strDescription() {
    return std::string("शुरू से ही पवित्र कुरान पढ़ने के लिए, Belmaro पहली पुस्तक है । यह प्रयोग करने में आसान है। सिर्फ "
                       "क्लिक करें और सुने।") +
           "सभी 10 अध्यायों में, प्रत्येक शब्द के लिए ध्वनि है। इसमें एक अक्षर मिलान खेल है। इसमें एक टेस्ट भी है। " +
           "Get it at " + strApplicationURL;
  }
};
