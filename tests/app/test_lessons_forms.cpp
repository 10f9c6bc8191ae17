// The letter-form pages with their inner books, and the speaking heading picture.
#include "lessons/letter_forms.h"
#include "test_lessons_util.h"

namespace {

// A null channel, when nothing holds it, becomes an empty string, because get<std::string>()
// throws on a JSON null and would end the test before the comparison.
std::string channel(lt::App& app) {
  auto c = app.state()["channel"];
  return c.is_null() ? "" : c.get<std::string>();
}

constexpr int kFormsPage = 5, kExtraPage = 15;

TEST(LetterForms, CharsFormsNarratesAndEveryTurnSilences) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(kFormsPage);
  // The inner book is reached through one of its own buttons: the button's parent is the paged
  // clip, and that clip's parent is the controller holding btnPrev and btnNext.
  auto* inner = dynamic_cast<rt::Clip*>(app.find("**/btnSaran")->parent());
  ASSERT_NE(inner, nullptr);
  auto* ctl = dynamic_cast<lessons::CharsForms*>(inner->parent());
  ASSERT_NE(ctl, nullptr);
  EXPECT_EQ(inner->currentFrame(), 1);
  EXPECT_EQ(channel(app), "akshro_ke_vifinn_roop_head");
  EXPECT_FALSE(app.pauseShown());
  EXPECT_FALSE(ctl->childByName("btnPrev")->visible);

  app.tap("**/btnMufradaat");
  // The start made on entering the page and this tap's replay make two. The channel's name alone
  // could not tell them apart.
  EXPECT_EQ(app.startsOf("akshro_ke_vifinn_roop_head").size(), 2u);
  EXPECT_TRUE(app.pauseShown());
  app.tap("**/btnSaran");
  EXPECT_EQ(app.audible(), std::vector<std::string>{"akshro_ke_vifinn_roop_main"});

  // Turning silences, and nothing plays by itself.
  rt::DisplayObject* next = ctl->childByName("btnNext");
  app.tapObject(ctl->childByName("btnNext"));
  EXPECT_EQ(inner->currentFrame(), 2);
  EXPECT_TRUE(app.audible().empty());
  EXPECT_FALSE(app.pauseShown());
  EXPECT_TRUE(ctl->childByName("btnPrev")->visible);
  app.tap("**/btnSa");
  EXPECT_EQ(app.audible(), std::vector<std::string>{"uper_ke_dusre_hisse"});
  app.tapObject(ctl->childByName("btnNext"));
  EXPECT_TRUE(app.audible().empty());
  // To the last inner page: next hides there.
  while (inner->currentFrame() < inner->totalFrames()) {
    // Each tap must move the inner book on by a page, or this loop would not end. Page 29 is
    // checked after the turn, so it is covered even if it is the last page.
    app.tapObject(ctl->childByName("btnNext"));
    if (inner->currentFrame() == 29) {
      app.tap("**/btnSarans");
      EXPECT_EQ(app.audible(), std::vector<std::string>{"hamza_alif_keuper"});
    }
  }
  EXPECT_FALSE(next->visible);
  app.tapObject(ctl->childByName("btnPrev"));
  EXPECT_TRUE(next->visible);

  // Revisiting starts the inner book at page 1 again.
  app.gotoPage(kFormsPage + 1);
  app.gotoPage(kFormsPage);
  // The button is looked up anew, so that the frame read is that of the clip now on the page and
  // not of the first visit's pointer.
  auto* again = dynamic_cast<rt::Clip*>(app.find("**/btnSaran")->parent());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->currentFrame(), 1);
}

TEST(LetterForms, ExtraFormsPlayOnArrivalAndUnscriptedPagesLeaveTheSound) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(kExtraPage);
  auto* inner = dynamic_cast<rt::Clip*>(app.find("**/btnSnd1")->parent());
  ASSERT_NE(inner, nullptr);
  auto* ctl = inner->parent();
  EXPECT_EQ(channel(app), "_29_ARBxx_fatha_common");
  EXPECT_FALSE(app.pauseShown());
  app.wait(200);
  app.tap("**/btnSnd1");
  EXPECT_EQ(app.startsOf("_29_ARBxx_fatha_common").size(), 2u);
  EXPECT_FALSE(app.pauseShown());
  const lessons::FormsRow forms = lessons::formsRow(app.player().library(), "mcCharsExtraForms");
  const auto& pages = forms.pages;
  const size_t n = pages.size();
  // Row 0 belongs to the inner page shown on arrival, checked above, so the walk starts at the
  // second row. It relies on the rows being in rising page order.
  size_t k = 1;
  while (inner->currentFrame() < 9) {
    app.tapObject(ctl->childByName("btnNext"));
    int at = inner->currentFrame();
    while (k < n && pages[k].page < at) ++k;
    // On inner page 7 the walk has passed the row of page 6 and stands on a later one, so the
    // pages differ and the other branch runs. Pages 8 and 9 must have rows, as that branch accepts
    // 7 alone.
    if (k < n && pages[k].page == at) {
      EXPECT_EQ(channel(app), pages[k].sound) << at;
    } else {
      // inner page 7 has no script: the sound of page 6 plays on
      EXPECT_EQ(at, 7);
      EXPECT_TRUE(app.sounding("_34_ARBxx_dammatan_common"));
    }
  }
  app.tap("**/btnSnd9");
  EXPECT_EQ(app.audible(), std::vector<std::string>{"_40_ARBxx_superscriptalif_common"});
}

TEST(LetterForms, SpeakingPictureSpeaksOncePerVisitOverOtherSound) {
  REQUIRE_PACK();
  lt::App app;
  app.gotoPage(14);
  // The picture speaks on its frame 2, not at entry, so time has to pass before the first start is
  // seen.
  EXPECT_TRUE(app.startsOf("SndMatra").empty());
  app.wait(100);
  EXPECT_EQ(app.startsOf("SndMatra").size(), 1u);
  EXPECT_EQ(channel(app), "SndMatra");
  app.wait(2000);
  EXPECT_EQ(app.startsOf("SndMatra").size(), 1u);
  // Over another sound: it does not stop what plays.
  app.gotoPage(13);
  app.gotoPage(14);
  app.tap("**/btn_takhtino11");  // the page's board, before the picture's frame 2
  ASSERT_TRUE(app.sounding("takhto_no3"));
  app.wait(100);
  // The starts are counted over the whole run: one from the first visit and one from this visit.
  EXPECT_EQ(app.startsOf("SndMatra").size(), 2u);
  EXPECT_TRUE(app.sounding("takhto_no3"));
}

}  // namespace
