// The renderer: pictures and PNG files, the null renderer's blank pictures, and the offscreen
// OpenGL server drawing a small scene checked by its pixels.
#include "platform/render.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace dm;

// ---------------------------------------------------------------------------------------------
// Pictures and PNG

TEST(Png, RoundTripsEveryPixelAndWritesTheTopRowFirst) {
  Image img(3, 2);
  img.SetPixel(0, 0, Color::Bytes(255, 0, 0));       // bottom-left: red
  img.SetPixel(2, 1, Color::Bytes(0, 0, 255, 128));  // top-right: half blue
  img.SetPixel(1, 1, Color::Bytes(10, 20, 30, 40));
  std::string png = Png::Encode(img);
  auto back = Png::Decode(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->pixels, img.pixels);

  // The file's first row is the picture's top one: inflate IDAT and look.
  size_t at = 8;
  std::string idat;
  // After the 8-byte signature each chunk is a big-endian length, a 4-letter type, the data and a
  // 4-byte check sum, hence the step of 12 + len. The casts to uint8_t keep bytes above 127 from
  // being sign-extended into the length.
  while (at + 8 <= png.size()) {
    uint32_t len = (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                   (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
    // A PNG may split its data over several IDAT chunks; joined in order they form one zlib
    // stream, so they are collected before inflating.
    if (png.compare(at + 4, 4, "IDAT") == 0) idat += png.substr(at + 8, len);
    at += 12 + len;
  }
  // Two rows of one filter byte and three 4-byte pixels: 2 * 13 = 26 bytes.
  std::string raw(2 * (1 + 3 * 4), '\0');
  uLongf size = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                       reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
            Z_OK);
  EXPECT_EQ(raw[0], 0) << "the first row has nothing above it to filter against";
  // Skip the filter byte and two pixels, then red and green: index 11 is the third pixel's blue
  // and 12 its alpha. The bytes can be read directly because filter 0 stores plain values, not
  // differences.
  EXPECT_EQ(uint8_t(raw[1 + 2 * 4 + 2]), 255) << "top-right blue comes first";
  EXPECT_EQ(uint8_t(raw[1 + 2 * 4 + 3]), 128);
}

// Covers a wrong signature, a cut file and damaged data. The cut at 40 bytes leaves the signature
// (8) and the whole IHDR chunk (25), then 7 bytes, one too few for the next chunk's length and
// type. So the start is valid and the reader has to notice the missing rest.
TEST(Png, RefusesWhatItCannotRead) {
  struct Case {
    std::string bytes, why;
  } cases[] = {
      {"", "not a PNG file"},
      {"GIF89a....", "not a PNG file"},
      {Png::Encode(Image(4, 4)).substr(0, 40), "cut short"},
  };
  std::string broken = Png::Encode(Image(4, 4));
  // The closing IEND chunk takes the last 12 bytes and the check sum before it 4 more, so 20 from
  // the end is still data. The length and type stay intact and the file can be walked as usual.
  broken[broken.size() - 20] ^= 0x55;  // inside IDAT: its check sum fails
  cases[2].bytes = Png::Encode(Image(4, 4)).substr(0, 40);
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(Png::Decode(c.bytes, &why));
    // The reason is searched for as a part of the message, so the message may say more around it.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  std::string why;
  EXPECT_FALSE(Png::Decode(broken, &why));
  EXPECT_FALSE(why.empty());
}

TEST(Png, WriteMakesFoldersAndReadGivesThePictureBack) {
  std::string dir = dmtest::TempDir("png");
  Image img(5, 3, Color::Bytes(1, 2, 3, 4));
  std::string why;
  ASSERT_TRUE(Png::Write(dir + "/a/b/pic.png", img, &why)) << why;
  auto back = Png::Read(dir + "/a/b/pic.png", &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->pixels, img.pixels);
  // The ".part" name must be gone after a successful write, leaving just the finished picture in
  // the folder.
  EXPECT_FALSE(std::filesystem::exists(dir + "/a/b/pic.png.part"));
  EXPECT_FALSE(Png::Read(dir + "/missing.png", &why));
  std::filesystem::remove_all(dir);
}

TEST(ImageBlocks, ReadAndWriteFromTheBottomLeft) {
  Image img(4, 4);
  std::vector<Color> block(4, Color::Bytes(0, 255, 0));
  // The block covers x 1..2 and y 0..1. The checks take its first and last pixel, then the
  // neighbour to the left (0, 0) and the one above (1, 2), which would catch a block that is
  // shifted or too large.
  img.SetPixels(1, 0, 2, 2, block);
  EXPECT_EQ(img.GetPixel(1, 0), Color::Bytes(0, 255, 0));
  EXPECT_EQ(img.GetPixel(2, 1), Color::Bytes(0, 255, 0));
  EXPECT_EQ(img.GetPixel(0, 0), Color::Clear());
  EXPECT_EQ(img.GetPixel(1, 2), Color::Clear());
  auto read = img.GetPixels(0, 0, 2, 1);
  ASSERT_EQ(read.size(), 2u);
  // The row read starts one pixel left of the block, so index 0 is (0, 0) and index 1 is the green
  // (1, 0).
  EXPECT_EQ(read[1], Color::Bytes(0, 255, 0));
  EXPECT_EQ(img.GetPixel(-1, 9), Color::Clear()) << "outside reads clear";
}

// ---------------------------------------------------------------------------------------------
// The null renderer

class NullRenderer : public dmtest::EngineTest {};

TEST_F(NullRenderer, IsTheDefaultAndGivesBlankPictures) {
  ASSERT_EQ(RenderServer::Current(), nullptr);
  // With no server and no camera the picture still has the asked size, so callers can read pixels
  // without testing for a renderer first.
  Image img = Graphics::RenderCamera(nullptr, 64, 32);
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.height, 32);
  EXPECT_EQ(img.GetPixel(10, 10), Color::Clear());
}

TEST_F(NullRenderer, ANewEngineStartsWithTheDefaultSky) {
  // Taken as a fresh value before the shared settings are changed, so the comparison does not
  // depend on what Current() held.
  const RenderSettings defaults;
  RenderSettings::Current().skyTop = Color::Red();
  RenderSettings::Current().fogEnd = 5;
  engine_.reset();
  engine_ = std::make_unique<Engine>(MakeVirtualClock());
  EXPECT_EQ(RenderSettings::Current().skyTop, defaults.skyTop);
  EXPECT_EQ(RenderSettings::Current().fogEnd, defaults.fogEnd);
}

TEST_F(NullRenderer, MeshFilterCopiesTheSharedMeshOnlyWhenAsked) {
  auto shared = std::make_shared<Mesh>(Mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}});
  auto* mf = CreateObject("M")->AddComponent<MeshFilter>();
  mf->sharedMesh = shared;
  EXPECT_FALSE(mf->hasOwnMesh());
  EXPECT_EQ(mf->drawnMesh(), shared.get());
  // Asking for mesh() is what makes the private copy; from then on drawnMesh() answers with the
  // copy. Code that just reads should use sharedMesh or drawnMesh(), or it pays for a copy.
  mf->mesh().vertices.push_back({5, 5, 5});
  EXPECT_TRUE(mf->hasOwnMesh());
  EXPECT_EQ(shared->vertexCount(), 3) << "the shared mesh is left alone";
  EXPECT_EQ(mf->drawnMesh()->vertexCount(), 4);
}

// ---------------------------------------------------------------------------------------------
// Offscreen drawing

class Offscreen : public dmtest::EngineTest {
 protected:
  static constexpr int W = 320, H = 180;
  void SetUp() override {
    EngineTest::SetUp();
    RenderOptions o;
    o.width = W;
    o.height = H;
    std::string why;
    server_ = RenderServer::Create(o, &why);
    // GTEST_SKIP returns from SetUp, so no renderer is set and the test body does not run.
    // TearDown still runs and has to cope with an empty server_.
    if (!server_) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
    // The engine gets a bare pointer; the fixture keeps the ownership and ends the server in
    // TearDown.
    engine().SetRenderer(server_.get());
  }
  void TearDown() override {
    server_.reset();
    // The screen size is static state that follows the offscreen picture, so it is set back for
    // the tests that come after.
    Screen::SetSize(1280, 720);
    EngineTest::TearDown();
  }
  // A camera 10 m behind the origin, 2 m up, looking along +z.
  Camera* MakeCamera() {
    GameObject* go = CreateObject("MainCamera");
    go->tag = "MainCamera";
    go->transform().SetPosition({0, 2, -10});
    return go->AddComponent<Camera>();
  }
  // A box gets a collider and a material but no mesh: the renderer takes its shape from the
  // collider. That is why the trigger flag matters for drawing further down. The position is the
  // middle of the box, so a 2 m cube at y = 1 stands on y = 0.
  GameObject* MakeBox(const std::string& name, Vec3 pos, Vec3 size, Color c) {
    GameObject* go = CreateObject(name);
    go->transform().SetPosition(pos);
    go->AddComponent<BoxCollider>()->SetSize(size);
    go->AddComponent<Material>()->color = c;
    return go;
  }
  // The limits leave room for shading: a (0.9, 0.1, 0.1) material passes even when darkened
  // somewhat, while the blue car (0.2, 0.2, 0.9) and the green ground (0.2, 0.6, 0.2) fail.
  static bool Reddish(Color c) { return c.r > 0.45f && c.g < 0.25f && c.b < 0.25f; }
  std::unique_ptr<RenderServer> server_;
};

TEST_F(Offscreen, DrawsTheSkyAboveAndABoxInItsMaterialsColour) {
  MakeCamera();
  MakeBox("Car", {0, 1, 0}, {2, 2, 2}, Color{0.9f, 0.1f, 0.1f, 1});
  MakeBox("Ground", {0, -0.5f, 0}, {200, 1, 200}, Color{0.2f, 0.6f, 0.2f, 1});
  Frames(1);
  Image img = server_->ReadFrame();
  ASSERT_EQ(img.width, W);
  ASSERT_EQ(img.height, H);
  // Rows count from the bottom, so H - 2 is close to the top edge and 4 close to the bottom one.
  Color sky = img.GetPixel(W / 2, H - 2);
  EXPECT_GT(sky.b, sky.r) << "the sky at the top is blue";
  EXPECT_GT(sky.b, 0.5f);
  // The camera is level at 2 m and the box is 2 m high, so the box's top edge lies at the middle
  // row, 90. Eight rows lower, at 82, is inside its front face.
  EXPECT_TRUE(Reddish(img.GetPixel(W / 2, H / 2 - 8))) << "the box stands in the middle";
  Color ground = img.GetPixel(W / 2, 4);
  EXPECT_GT(ground.g, ground.r) << "green ground at the bottom";
  EXPECT_GT(ground.g, ground.b);
}

TEST_F(Offscreen, TriggersAndHiddenMaterialsAreNotDrawn) {
  MakeCamera();
  MakeBox("Gate", {0, 1, 0}, {2, 2, 2}, Color{0.9f, 0.1f, 0.1f, 1})
      ->GetComponent<BoxCollider>()
      ->SetTrigger(true);
  // The hidden box stands right behind the trigger on the same line of sight, so the one pixel
  // below would turn red if either of them were drawn.
  MakeBox("Ghost", {0, 1, 2}, {2, 2, 2}, Color{0.9f, 0.1f, 0.1f, 1})
      ->GetComponent<Material>()
      ->visible = false;
  Frames(1);
  Image img = server_->ReadFrame();
  EXPECT_FALSE(Reddish(img.GetPixel(W / 2, H / 2 - 8)));
}

TEST_F(Offscreen, LabelsDrawTheirTextInCyrillicAndBoldToo) {
  MakeCamera();
  GameObject* root = CreateObject("UI");
  root->AddComponent<ui::Root>();
  auto* label = CreateObject("Title", &root->transform())->AddComponent<ui::Label>();
  label->fontSize = 60;
  Frames(1);
  // The picture without text is the baseline for the counts below. Nothing else in the scene
  // moves, so a pixel that differs later comes from the text.
  Image empty = server_->ReadFrame();
  // Sets the text, draws one frame and counts the pixels whose four bytes differ from the
  // baseline. The label is shared, so each call replaces the text of the call before.
  auto differing = [&](const std::string& text) {
    label->text = text;
    Frames(1);
    Image img = server_->ReadFrame();
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (std::memcmp(img.At(x, y), empty.At(x, y), 4) != 0) ++n;
    return n;
  };
  int latin = differing("Race");
  int cyrillic = differing("Гонка");
  int bold = differing("[b]Гонка[/b]");
  EXPECT_GT(latin, 100);
  EXPECT_GT(cyrillic, 100) << "the font has the Cyrillic letters";
  EXPECT_GT(bold, cyrillic) << "bold strokes cover more pixels";
  // Escaped markup draws as typed: what the raw text draws with markup switched off.
  int escaped = differing(ui::EscapeMarkup("[b]Race[/b]"));
  label->supportMarkup = false;
  EXPECT_EQ(differing("[b]Race[/b]"), escaped);
  label->supportMarkup = true;
  // The escaped text shows the seven characters of the two tags as well, so it covers more pixels
  // than the bare word.
  EXPECT_GT(escaped, latin);
  // Back to an empty text gives the baseline exactly: nothing of the earlier texts stays in the
  // picture.
  EXPECT_EQ(differing(""), 0);
}

TEST_F(Offscreen, SpritesFillFromTheLeftAndPanelsFadeThem) {
  GameObject* root = CreateObject("UI");
  root->AddComponent<ui::Root>();
  GameObject* go = CreateObject("Bar", &root->transform());
  auto* s = go->AddComponent<ui::Sprite>();
  s->width = 600;
  s->height = 200;
  s->color = Color{1, 0, 0, 1};
  s->type = ui::Sprite::Type::Filled;
  // Half of the bar's span 83..237 is filled, about 83..160. The pixels tested, x 130 and 190,
  // both lie inside the whole bar, so just the fill can tell them apart.
  s->SetFillAmount(0.5f);
  Frames(1);
  Image img = server_->ReadFrame();
  // 600 virtual units of 700 high is 154 px of 180: the bar spans x 83..237.
  EXPECT_TRUE(Reddish(img.GetPixel(W / 2 - 30, H / 2)));
  EXPECT_FALSE(Reddish(img.GetPixel(W / 2 + 30, H / 2))) << "the right half is not filled";
  // The panel sits on the root, above the sprite in the tree, and its alpha reaches the sprite
  // below it. The pixel tested is the one that was red before.
  auto* panel = root->AddComponent<ui::Panel>();
  panel->alpha = 0;
  Frames(1);
  EXPECT_FALSE(Reddish(server_->ReadFrame().GetPixel(W / 2 - 30, H / 2)));
}

TEST_F(Offscreen, PlatesFollowTheirWorldObjectThroughTheMainCamera) {
  MakeCamera();
  GameObject* car = MakeBox("Car", {-3, 1, 0}, {1, 1, 1}, Color{0.2f, 0.2f, 0.9f, 1});
  GameObject* plate = CreateObject("Plate");
  auto* follow = plate->AddComponent<ui::WorldFollow>();
  follow->target = car;
  // The point followed is (-3, 2.5, 0), above the car's top at 1.5. The car is blue, so red at
  // that point can come from nothing but the bar.
  follow->worldOffset = {0, 1.5f, 0};
  auto* bar = CreateObject("Bar", &plate->transform())->AddComponent<ui::Sprite>();
  bar->width = 60;
  bar->height = 12;
  bar->color = Color{0.9f, 0.1f, 0.1f, 1};
  Frames(2);
  ASSERT_TRUE(follow->onScreen());
  Image img = server_->ReadFrame();
  Vec2 at = follow->screenPoint();
  // The plate stands where the camera sees the point over the car (Screen is the picture).
  EXPECT_TRUE(Reddish(img.GetPixel(static_cast<int>(at.x), static_cast<int>(at.y))));
  EXPECT_LT(at.x, W / 2.0f) << "over the car, left of the middle";
  // Moved behind the camera, it is not drawn.
  car->transform().SetPosition({0, 1, -20});
  Frames(2);
  EXPECT_FALSE(follow->onScreen());
  // The whole picture is searched, not one pixel: a point behind the camera can project mirrored
  // to some other place on the screen.
  int red = 0;
  img = server_->ReadFrame();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) red += Reddish(img.GetPixel(x, y));
  EXPECT_EQ(red, 0);
}

TEST_F(Offscreen, InterpolatedBodiesMoveInEveryFrame) {
  // 60 frames a second over 50 physics steps: without interpolation one frame in six would
  // show the body where the last one did.
  Camera* cam = MakeCamera();
  // Looking straight down, the camera sees a move along world x as a move across the picture, so
  // the x of the red pixels tells the body's position.
  cam->transform()->SetPosition({0, 15, 0});
  cam->transform()->SetEulerAngles({90, 0, 0});
  GameObject* box = MakeBox("Mover", {-8, 1, 0}, {1, 1, 1}, Color{0.9f, 0.1f, 0.1f, 1});
  auto* rb = box->AddComponent<Rigidbody>();
  // Without gravity and drag the speed stays at 30 m/s, which is 0.5 m in every frame. In the 15
  // frames of this test the box goes 7.5 m, from x = -8 to about -0.5.
  rb->SetUseGravity(false);
  rb->SetDrag(0);
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb->SetVelocity({30, 0, 0});
  // Averages the x of the red pixels, which is steadier than following one edge. With no red pixel
  // it gives -1, which the ASSERT below turns into a failure instead of a false start.
  auto centroid = [&] {
    Image img = server_->ReadFrame();
    double sum = 0;
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (Reddish(img.GetPixel(x, y))) sum += x, ++n;
    return n ? sum / n : -1.0;
  };
  // Three frames are 0.05 s, room for two physics steps of 0.02 s, so there are two positions to
  // interpolate between before measuring starts.
  Frames(3);
  double last = centroid();
  ASSERT_GT(last, 0);
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    double now = centroid();
    EXPECT_GT(now, last + 2) << "frame " << i << " stood still";
    last = now;
  }
}

TEST_F(Offscreen, RenderCameraGivesAnOpaquePictureOfTheAskedSize) {
  Camera* cam = MakeCamera();
  MakeBox("Car", {0, 1, 0}, {2, 2, 2}, Color{0.9f, 0.1f, 0.1f, 1});
  // Called without running a frame first: the picture is drawn on request, in a size that differs
  // from the server's own 320 x 180.
  Image img = Graphics::RenderCamera(cam, 128, 72);
  ASSERT_EQ(img.width, 128);
  ASSERT_EQ(img.height, 72);
  EXPECT_TRUE(Reddish(img.GetPixel(64, 32)));
  // Row 71 is the top one, where there is sky and no object. Its alpha has to be 1 too, or a
  // picture saved from it would be see-through there.
  for (int x = 0; x < 128; x += 16) EXPECT_EQ(img.GetPixel(x, 71).a, 1.0f);
}

}  // namespace
