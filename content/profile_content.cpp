// The menu's profile, daily-rewards, quests and offers panels and the top panel's profile widget.
#include "content/profile_content.h"

#include <memory>
#include <string>
#include <vector>

#include "content/screen_parts.h"
#include "frontend/offers/ButtonCopyID.h"
#include "frontend/offers/ButtonMoneyAds.h"
#include "frontend/offers/ButtonOpenURL.h"
#include "frontend/offers/ButtonRateGame.h"
#include "frontend/offers/OfferItem.h"
#include "frontend/offers/OfferScroller.h"
#include "frontend/profile/AvaItem.h"
#include "frontend/profile/ButtonProfile.h"
#include "frontend/profile/ProfileManager.h"
#include "frontend/rewards/ButtonCollectAllQuestsX2.h"
#include "frontend/rewards/DailyRewardItem.h"
#include "frontend/rewards/DailyRewardPopup.h"
#include "frontend/rewards/FreeMoney.h"
#include "frontend/rewards/QuestItem.h"
#include "frontend/rewards/QuestsGUIManager.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/GridReposer.h"
#include "frontend/widgets/Item.h"
#include "frontend/widgets/PopupManager.h"
#include "platform/ui.h"

using namespace dm;
using screen::Node;
using screen::Picture;
using screen::Text;

namespace content {
namespace {

// Popup panels sit at 60, scroll lists at 61 and the avatar buy dialog at 70. Tile pictures reuse
// the same base, from 62 for a tile's back up to 65 for the avatar selector.
constexpr int kPopupDepth = 60;

// The handler may be null and is then skipped, leaving a button that works through fields the
// caller sets, such as toOpen or toClose. An empty caption makes no label, so callers can add
// their own.
CustomButton* Button(GameObject* parent, const std::string& name, Vec3 pos,
                     std::function<void()> onClick, const std::string& caption = "") {
  GameObject* go = Node(name, parent, pos);
  Picture(go, 160, 60, 1);
  go->AddComponent<ui::HitArea>();
  auto* b = go->AddComponent<CustomButton>();
  b->_soundName = "UI_click";
  if (onClick) b->myClickEvent.Add(go, std::move(onClick));
  if (!caption.empty()) Text(go, "Caption", caption);
  return b;
}

// A hidden popup with the full-screen background that registers with the popup hub.
GameObject* Popup(GameObject* parent, const std::string& name) {
  GameObject* popup = Node(name, parent);
  popup->AddComponent<ui::Panel>()->depth = kPopupDepth;
  GameObject* back = Node("BackGround", popup);
  Picture(back, 100, 700);
  back->AddComponent<ui::HitArea>();
  back->AddComponent<FixUiBorders>();
  // Hidden before the caller adds its own parts, so everything added later is built under an
  // inactive object.
  popup->SetActive(false);
  return popup;
}

// A clipped scroll list with a grid for its content.
ui::Grid* ScrollList(GameObject* parent, const std::string& name, Vec3 pos, Vec2 clip,
                     ui::ScrollView::Movement movement, ui::ScrollView** scrollOut) {
  // The clipping panel and the scroll view share one object, and the grid is its child. The grid
  // is returned because callers fill it; scrollOut may be null.
  GameObject* list = Node(name, parent, pos);
  auto* panel = list->AddComponent<ui::Panel>();
  panel->clipping = ui::Panel::Clipping::SoftClip;
  panel->clipSize = clip;
  panel->depth = kPopupDepth + 1;
  auto* scroll = list->AddComponent<ui::ScrollView>();
  scroll->movement = movement;
  if (scrollOut) *scrollOut = scroll;
  return Node("Grid", list)->AddComponent<ui::Grid>();
}

// A price lock with one block per price kind, as the shop tiles carry.
LockItem* Lock(GameObject* tile, Item* item) {
  GameObject* lockGo = Node("Lock", tile);
  auto* lock = lockGo->AddComponent<LockItem>();
  lock->myItem = item;
  // Makes one price block and writes its container and empty label straight into the lock's
  // fields, which are passed by reference.
  auto block = [&](const char* n, Ref<GameObject>& container, Ref<ui::Label>& label) {
    GameObject* c = Node(n, lockGo);
    container = c;
    label = Text(c, "Price", "");
  };
  block("Coins", lock->coinsContainer, lock->priceCoinsTxt);
  block("Ads", lock->adsContainer, lock->priceAdsTxt);
  block("Rate", lock->rateContainer, lock->priceRateTxt);
  block("Loot", lock->lootContainer, lock->priceLootTxt);
  block("Kill", lock->killContainer, lock->priceKillTxt);
  block("Gold", lock->goldContainer, lock->priceGoldTxt);
  block("Level", lock->levelContainer, lock->priceLevelTxt);
  // The link runs both ways: the lock reaches its item through myItem, and the item reaches the
  // lock through this field.
  item->myLockItem = lock;
  return lock;
}

// Has no parent because it serves as the builder of the "UI/AvaItem" template, which
// BuildProfilePopup hands to the profile manager.
GameObject* BuildAvaTile() {
  GameObject* go = Node("Ava", nullptr);
  Picture(go, 100, 100, kPopupDepth + 2);
  go->AddComponent<ui::HitArea>();
  auto* tile = go->AddComponent<AvaItem>();
  // The portrait is the tile's own back sprite, so this has to stay below the Picture call that
  // adds it.
  tile->portrait = go->GetComponent<ui::Sprite>();
  // Switched on for the first tile of each row, so rows scroll by dragging it.
  go->AddComponent<ui::DragScrollView>()->SetEnabled(false);
  Lock(go, tile);
  return go;
}

// Builder of the "UI/QuestItem" template. The row has three sibling groups for its states, and
// only the undone one starts visible. The texts start empty, apart from the fixed "..." and "OK".
GameObject* BuildQuestRow() {
  GameObject* go = Node("Quest", nullptr);
  Picture(go, 600, 110, kPopupDepth + 2);
  auto* row = go->AddComponent<QuestItem>();
  row->description = Text(go, "Title", "", {-150, 30, 0});
  GameObject* bar = Node("Bar", go, {-150, -10, 0});
  auto* fill = Picture(bar, 260, 16, kPopupDepth + 3);
  // A Filled sprite can draw just part of itself, so the bar can show progress while its size
  // stays 260 by 16.
  fill->type = ui::Sprite::Type::Filled;
  fill->color = screen::kGold;
  row->progressFill = fill;
  row->progressTxt = Text(go, "Progress", "", {-150, -35, 0});
  row->reward = Text(go, "Reward", "", {60, 30, 0});
  GameObject* undone = Node("Undone", go);
  GameObject* done = Node("Done", go, {}, false);
  GameObject* collected = Node("Collected", go, {}, false);
  Text(undone, "Hint", "...", {200, 0, 0});
  // The click handlers run long after this function has returned, so they capture this Ref by
  // value and test it before each call. The other builders here follow the same pattern.
  Ref<QuestItem> self(row);
  CustomButton* x1 = Button(done, "BtnX1", {120, 0, 0}, [self] {
    if (self) self->ButtonX1(1);
  });
  row->x1reward = Text(x1->gameObject(), "Amount", "");
  CustomButton* x2 = Button(done, "BtnX2", {250, 0, 0}, [self] {
    if (self) self->ButtonX2();
  });
  row->x2reward = Text(x2->gameObject(), "Amount", "");
  Text(collected, "Done", "OK", {200, 0, 0});
  // The groups are handed over as plain objects, so the row can switch between states without
  // rebuilding its buttons or labels.
  row->groupUndone = undone;
  row->groupDone = done;
  row->groupCollected = collected;
  return go;
}

// The car field doubles as a switch: when empty, the day gives coins and may be doubled; when set,
// BuildDailyPopup turns doubling off for that day.
struct DayReward {
  int coins;
  std::string car;  // a car day when set
};
// Fourteen days: the menu stops offering the calendar once the fourteenth was collected. A car
// day also names its coins, paid when the car is already in the garage.
const std::vector<DayReward>& Days() {
  // Built once, on the first call, and returned by reference, so references into it stay valid.
  // The order is the calendar: index 0 is day 1, and the cars at indexes 6 and 13 fall on days 7
  // and 14.
  static const std::vector<DayReward> days = {
      {100, ""}, {150, ""}, {200, ""}, {250, ""}, {300, ""}, {400, ""}, {500, "CAR_TARN"},
      {300, ""}, {350, ""}, {400, ""}, {450, ""}, {500, ""}, {600, ""}, {1000, "CAR_NYX"}};
  return days;
}

}  // namespace

// Builds the calendar in one pass: the timer, two collect buttons that start hidden, the close
// button and a tile for each entry of Days(). The component sits on the popup itself, so it is
// inactive along with it.
DailyRewardPopup* BuildDailyPopup(GameObject* parent, const std::string& name) {
  GameObject* popup = Popup(parent, name);
  auto* daily = popup->AddComponent<DailyRewardPopup>();
  Text(popup, "Title", ui::Bold("DAILY REWARDS"), {0, 280, 0});
  GameObject* timer = Node("Timer", popup, {0, -200, 0});
  daily->timerObject = timer;
  daily->timerText = Text(timer, "Text", "");
  // Builds one collect button and stores its parts through the reference parameters, so the same
  // code fills both the btnX1 and the btnX2 fields of the popup component.
  auto collectButton = [&](const char* name, Vec3 pos, std::function<void()> fn,
                           Ref<GameObject>& btn, Ref<ui::Label>& title, Ref<ui::Label>& info,
                           Ref<GameObject>& icon) {
    CustomButton* b = Button(popup, name, pos, std::move(fn));
    // Stored first because the labels and the icon below use it as their parent.
    btn = b->gameObject();
    title = Text(btn.get(), "Title", "", {0, 12, 0});
    info = Text(btn.get(), "Info", "", {10, -12, 0});
    icon = Node("Icon", btn.get(), {-50, -12, 0});
    Picture(icon.get(), 20, 20, 3)->color = screen::kGold;
    // Both collect buttons start hidden, so neither can be pressed until it is switched on.
    btn->SetActive(false);
  };
  Ref<DailyRewardPopup> self(daily);
  collectButton(
      "BtnX1", {-120, -260, 0},
      [self] {
        if (self) self->PressX1();
      },
      daily->btnX1, daily->btnX1title, daily->btnX1info, daily->btnX1icon);
  collectButton(
      "BtnX2", {120, -260, 0},
      [self] {
        if (self) self->PressX2();
      },
      daily->btnX2, daily->btnX2title, daily->btnX2info, daily->btnX2icon);
  // Closing calls ClosePopup on the component, unlike the quests popup, whose close button only
  // names the object to close through toClose.
  Button(
      popup, "BtnClose", {420, 280, 0},
      [self] {
        if (self) self->ClosePopup();
      },
      "X");

  ui::ScrollView* scroll = nullptr;
  ui::Grid* grid = ScrollList(popup, "Days", {0, 20, 0}, {840, 300},
                              ui::ScrollView::Movement::Horizontal, &scroll);
  // Each 140 by 190 tile leaves a gap of 10 in its cell. In one row, fourteen cells are 2100 wide
  // against a clip of 840, so between five and six days show at once.
  grid->cellWidth = 150;
  grid->cellHeight = 200;
  for (size_t i = 0; i < Days().size(); ++i) {
    const DayReward& r = Days()[i];
    // Names count from 1 while the index counts from 0, so index 6 becomes "Day7".
    GameObject* go = Node("Day" + std::to_string(i + 1), grid->gameObject());
    Picture(go, 140, 190, kPopupDepth + 2);
    auto* day = go->AddComponent<DailyRewardItem>();
    day->frameFuture = Node("FrameFuture", go);
    // The active and collected frames start hidden, so a new tile looks like a future day.
    day->frameActive = Node("FrameActive", go, {}, false);
    Picture(day->frameActive.get(), 146, 196, kPopupDepth + 3)->color = screen::kGold;
    day->CollectedFrame = Node("Collected", go, {}, false);
    day->DayNumText = Text(go, "DayNum", "", {0, 70, 0});
    day->MoneyRewardValueText = Text(go, "Reward", "", {0, -60, 0});
    day->RewardIcon = Node("Icon", go, {0, 0, 0});
    Picture(day->RewardIcon.get(), 50, 50, kPopupDepth + 4)->color = screen::kGold;
    // Coins are set on car days too: day 7 carries 500 beside its car.
    day->MoneyRewardValue = r.coins;
    // True just for days without a car: day 1 can be doubled, day 7 cannot.
    day->CanBeCollectedX2 = r.car.empty();
    day->CarRewardValue = r.car;
    // Tiles are added in calendar order, so allDays[i] is day i + 1.
    daily->allDays.push_back(day);
  }
  // Runs after the loop because the grid can only place the tiles that exist by then.
  grid->Reposition();
  return daily;
}

// The manager sits on the holder, which stays active, while the popup below it starts hidden.
// Hiding the popup therefore doesn't deactivate the manager. The widget is stored so that the
// manager can reach the profile button.
ProfileManager* BuildProfilePopup(GameObject* parent, ButtonProfile* widget) {
  GameObject* holder = Node("Profile", parent);
  GameObject* popup = Popup(holder, "ProfilePopup");
  auto* profile = holder->AddComponent<ProfileManager>();
  profile->myPopup = popup;
  profile->myButton = widget;
  Text(popup, "Title", ui::Bold("PROFILE"), {0, 280, 0});
  Ref<ProfileManager> self(profile);

  GameObject* nameGo = Node("Name", popup, {-150, 200, 0});
  Picture(nameGo, 300, 50, kPopupDepth + 1);
  nameGo->AddComponent<ui::HitArea>();
  auto* field = nameGo->AddComponent<ui::InputField>();
  field->label = Text(nameGo, "Text", "");
  // The limit comes from the manager, so the field and the code that saves the name share one
  // maximum.
  field->characterLimit = ProfileManager::MaxNameLength;
  // Submitting the field itself leads to SavePlayerName, while the OK button below goes through
  // Submit. Both end up at the same manager.
  field->onSubmit.Add(nameGo, [self] {
    if (self) self->SavePlayerName();
  });
  profile->nameField = field;
  Button(
      popup, "BtnSaveName", {100, 200, 0},
      [self] {
        if (self) self->Submit();
      },
      "OK");
  Button(
      popup, "BtnClose", {420, 280, 0},
      [self] {
        if (self) self->CloseProfile();
      },
      "X");

  ui::ScrollView* scroll = nullptr;
  ui::Grid* grid = ScrollList(popup, "Avatars", {0, -60, 0}, {600, 380},
                              ui::ScrollView::Movement::Vertical, &scroll);
  // Five cells of 120 fit the clip's width of 600, and a little over three rows fit its height of
  // 380. The 100 by 100 tiles leave gaps of 20.
  grid->cellWidth = 120;
  grid->cellHeight = 120;
  // The reposer sits on the scroll view's object and is given both the grid and the view, since it
  // needs to be told which pair it serves.
  auto* reposer = scroll->gameObject()->AddComponent<GridReposer>();
  reposer->myGrid = grid;
  reposer->myScrollView = scroll;
  profile->avasScroll = scroll;
  profile->avasGrid = grid;
  profile->avasReposer = reposer;
  // Passes the builder function rather than a finished tile, so the grid is still empty when this
  // function returns.
  profile->avaPrefab = std::make_shared<Template>("UI/AvaItem", &BuildAvaTile);
  // A child of the popup, not of the grid, so the grid doesn't lay it out as one more avatar. At
  // 110 it reaches 5 beyond each side of a 100 tile.
  GameObject* selector = Node("Selector", popup);
  Picture(selector, 110, 110, kPopupDepth + 5)->color = screen::kGold;
  profile->shopAvaSelector = selector;

  GameObject* buy = Node("BuyPopup", popup, {}, false);
  // The dialog gets its own panel, above the avatar list's 61, so it covers the list. Depths of
  // the pictures inside start again from 0 because they are ordered within this panel.
  buy->AddComponent<ui::Panel>()->depth = kPopupDepth + 10;
  profile->buyPopup = buy;
  Picture(Node("Back", buy), 500, 400, 0);
  GameObject* portrait = Node("Portrait", buy, {0, 60, 0});
  profile->buyPortrait = Picture(portrait, 150, 150, 2);
  // Both borders share the portrait's position and lie one depth below it. At 160 against 150, a
  // rim of 5 shows on each side.
  profile->borderOn = Node("BorderOn", buy, {0, 60, 0});
  Picture(profile->borderOn.get(), 160, 160, 1)->color = screen::kGold;
  profile->borderOff = Node("BorderOff", buy, {0, 60, 0});
  Picture(profile->borderOff.get(), 160, 160, 1);
  // Doesn't use Button, because these objects carry LockItemBuy instead of CustomButton. The kind
  // tells the two buttons apart, and the price label starts empty.
  auto buyButton = [&](const char* name, PriceType kind, Vec3 pos) {
    GameObject* go = Node(name, buy, pos);
    Picture(go, 160, 60, 3);
    go->AddComponent<ui::HitArea>();
    auto* b = go->AddComponent<LockItemBuy>();
    b->lockType = kind;
    b->priceTxt = Text(go, "Price", "");
    return b;
  };
  profile->btnCoins = buyButton("BtnCoins", PriceType::Coins, {-100, -120, 0});
  profile->btnAds = buyButton("BtnAds", PriceType::Ads, {100, -120, 0});
  GameObject* closeBuy = Node("BtnClose", buy, {220, 170, 0});
  Picture(closeBuy, 50, 50, 3);
  closeBuy->AddComponent<ui::HitArea>();
  // Needs no handler: toClose names the buy dialog, so the profile popup behind it stays open.
  closeBuy->AddComponent<CustomButton>()->toClose = buy;
  return profile;
}

// Builds a carousel in which offerInfos, offerItems and pins run in parallel: index i means the
// same offer in all three.
OfferScroller* BuildOffers(GameObject* parent) {
  GameObject* holder = Node("Offers", parent, {-420, -200, 0});
  auto* offers = holder->AddComponent<OfferScroller>();
  // The order matters, because the loop below turns index 0 into the free coins offer. The list's
  // length also sets how many tiles and pins are made.
  offers->offerInfos = {{"FreeCoins", "offer_free_coins", "Offers/FreeCoins"},
                        {"Career", "offer_career", "Offers/Career"},
                        {"Online", "offer_online", "Offers/Online"}};
  ui::ScrollView* scroll = nullptr;
  ui::Grid* grid =
      ScrollList(holder, "Carousel", {}, {275, 180}, ui::ScrollView::Movement::Horizontal, &scroll);
  // The cell is exactly as large as the clip, so one offer fills the view at rest. The 265 by 170
  // tile leaves a margin of 5 on each side.
  grid->cellWidth = 275;
  grid->cellHeight = 180;
  offers->scroll = scroll;
  // Goes on the grid, whose children are the tiles to be centred.
  offers->centerChild = grid->gameObject()->AddComponent<ui::CenterOnChild>();
  GameObject* pins = Node("Pins", holder, {0, -110, 0});
  for (size_t i = 0; i < offers->offerInfos.size(); ++i) {
    GameObject* go = Node("Offer" + std::to_string(i), grid->gameObject());
    Picture(go, 265, 170, kPopupDepth + 2);
    go->AddComponent<ui::HitArea>();
    // Left enabled, unlike on the avatar tiles, so the carousel can be dragged by whichever offer
    // is in view.
    go->AddComponent<ui::DragScrollView>();
    auto* tile = go->AddComponent<OfferItem>();
    tile->offerIcon = Picture(Node("Icon", go, {-80, 0, 0}), 80, 80, kPopupDepth + 3);
    tile->offerName = Text(go, "Name", "", {40, 50, 0});
    tile->offerDesc = Text(go, "Desc", "", {40, 0, 0});
    tile->offerTime = Text(go, "Time", "", {40, -30, 0});
    offers->offerItems.push_back(tile);
    // Pins are 30 apart, at -30, 0 and 30 for three offers. The fixed -30 centres the row for
    // exactly three, so another number of offers needs another offset.
    auto* pin = Picture(Node("Pin" + std::to_string(i), pins, {30.0f * i - 30, 0, 0}), 12, 12, 2);
    pin->color = offers->pinDisable;
    offers->pins.push_back(pin);
    // Tiles after the first are finished here; what follows adds the video button and its locked
    // look to index 0.
    if (i != 0) continue;
    // The first offer is the free coins for a video.
    tile->offerDesc->gameObject()->SetActive(false);
    // The labels are hidden rather than left out, so offerDesc and offerTime are set on this tile
    // as on the others.
    tile->offerTime->gameObject()->SetActive(false);
    auto* money = go->AddComponent<ButtonMoneyAds>();
    money->oi = tile;
    // The half-transparent black cover is as large as the tile and lies above its icon, with the
    // locked icon one depth higher. Both start hidden.
    money->locker = Node("Locker", go, {}, false);
    Picture(money->locker.get(), 265, 170, kPopupDepth + 4)->color = Color{0, 0, 0, 0.5f};
    money->lockedIc = Node("LockedIcon", go, {-80, 0, 0}, false);
    Picture(money->lockedIc.get(), 40, 40, kPopupDepth + 5);
    Ref<ButtonMoneyAds> self(money);
    CustomButton* watch = Button(go, "BtnWatch", {40, -55, 0}, [self] {
      if (self) self->TryToShowMoneyAds();
    });
    money->btn = watch->gameObject();
    money->rewardTxt = Text(watch->gameObject(), "Reward", "");
  }
  grid->Reposition();
  return offers;
}

// Builds two columns: the links from the table and, 180 to the left, the rate and copy buttons.
// Nothing is returned, as each button holds all it needs in its handler.
void BuildLinks(GameObject* parent) {
  GameObject* links = Node("Links", parent, {560, -300, 0});
  struct Link {
    const char* name;
    ButtonOpenURL::UrlType type;
  };
  const Link all[] = {{"BtnPrivacy", ButtonOpenURL::UrlType::privacypolicy},
                      {"BtnCommunity", ButtonOpenURL::UrlType::discord},
                      {"BtnMoreGames", ButtonOpenURL::UrlType::moregames},
                      {"BtnRateUs", ButtonOpenURL::UrlType::rateus}};
  float y = 0;
  for (const Link& l : all) {
    // The named outer node carries the link component, and the clickable part is its child "Btn".
    // The rate and copy entries below are built the same way.
    GameObject* go = Node(l.name, links, {0, y, 0});
    auto* url = go->AddComponent<ButtonOpenURL>();
    url->urlType = l.type;
    // Declared inside the loop, so each handler captures the Ref of its own link.
    Ref<ButtonOpenURL> self(url);
    Button(go, "Btn", {}, [self] {
      if (self) self->OpenURL();
    });
    // The links stack upwards from the node's origin, at 0, 70, 140 and 210.
    y += 70;
  }
  GameObject* rateGo = Node("BtnRate", links, {-180, 0, 0});
  auto* rate = rateGo->AddComponent<ButtonRateGame>();
  Ref<ButtonRateGame> rateSelf(rate);
  Button(rateGo, "Btn", {}, [rateSelf] {
    if (rateSelf) rateSelf->RateGame();
  });
  GameObject* copyGo = Node("CopyID", links, {-180, 70, 0});
  auto* copy = copyGo->AddComponent<ButtonCopyID>();
  copy->idText = Text(copyGo, "Id", "", {0, 40, 0});
  Ref<ButtonCopyID> copySelf(copy);
  Button(copyGo, "Btn", {}, [copySelf] {
    if (copySelf) copySelf->CopyID();
  });
}

// Builds the top panel's widget with empty texts. The returned button fits the widget argument of
// BuildProfilePanels, so it has to exist before the panels are built.
ButtonProfile* BuildProfileButton(GameObject* parent, TopPanel* top) {
  GameObject* go = Node("Profile", parent, {-480, 0, 0});
  Picture(go, 260, 70, 5);
  go->AddComponent<ui::HitArea>();
  auto* b = go->AddComponent<ButtonProfile>();
  // The avatar, 56 wide at depth 7, lies over this 64 wide border at depth 6, which leaves a rim
  // of 4 on each side.
  b->border1 = Picture(Node("Border1", go, {-100, 0, 0}), 64, 64, 6);
  b->border2 = Picture(Node("Border2", go), 260, 70, 4);
  b->mainAva = Picture(Node("Ava", go, {-100, 0, 0}), 56, 56, 7);
  b->mainName = Text(go, "Name", "", {30, 15, 0});
  b->levelText = Text(go, "Level", "", {-60, -20, 0});
  b->expText = Text(go, "Exp", "", {40, -20, 0});
  auto* fill = Picture(Node("ExpFill", go, {40, -30, 0}), 150, 8, 6);
  fill->type = ui::Sprite::Type::Filled;
  fill->color = screen::kGold;
  b->expFill = fill;
  b->arrowX2 = Node("ArrowX2", go, {110, 15, 0}, false);
  Picture(b->arrowX2.get(), 20, 20, 7)->color = Color{0.3f, 0.9f, 0.3f, 1};
  // Three pairs of top and down colours. The first two share the gold top and differ only in the
  // lower colour; the disabled pair is greyish.
  b->color1top = screen::kGold;
  b->color1down = Color{0.85f, 0.45f, 0.05f, 1};
  b->color2top = screen::kGold;
  b->color2down = Color{0.7f, 0.35f, 0.05f, 1};
  b->colorDisableTop = Color{0.75f, 0.78f, 0.82f, 1};
  b->colorDisableDown = Color{0.45f, 0.48f, 0.52f, 1};
  // The top panel is optional; with null, the widget is still built and returned, just not linked
  // to a panel.
  if (top) top->profile = b;
  return b;
}

// The manager and the entry button live on the holder, outside the hidden popup, so the button can
// be seen and pressed while the popup is closed.
QuestsGUIManager* BuildQuestsScreen(GameObject* parent) {
  GameObject* holder = Node("Quests", parent);
  GameObject* popup = Popup(holder, "QuestsPopup");
  auto* quests = holder->AddComponent<QuestsGUIManager>();
  quests->myPopup = popup;
  Ref<QuestsGUIManager> self(quests);
  CustomButton* entry = Button(holder, "BtnQuests", {480, 200, 0}, [self] {
    if (self) self->CreateItems();
  });
  // One click therefore does two things: it opens the popup through toOpen and has the manager
  // create the quest rows.
  entry->toOpen = popup;
  // A child of the entry button, so the red mark moves and hides with it. It starts switched off.
  GameObject* alert = Node("Alert", entry->gameObject(), {70, 25, 0}, false);
  Picture(alert, 20, 20, 3)->color = Color{0.9f, 0.2f, 0.2f, 1};
  quests->alertGO = alert;

  Text(popup, "Title", ui::Bold("QUESTS"), {0, 280, 0});
  quests->questsUpdatedTxt = Text(popup, "Renewal", "", {250, 280, 0});
  CustomButton* close = Button(popup, "BtnClose", {420, 280, 0}, nullptr, "X");
  close->toClose = popup;

  ui::ScrollView* scroll = nullptr;
  ui::Grid* grid = ScrollList(popup, "List", {0, 20, 0}, {640, 360},
                              ui::ScrollView::Movement::Vertical, &scroll);
  grid->arrangement = ui::Grid::Arrangement::Vertical;
  // Three cells of 120 fill the clip's height of 360. The 600 by 110 rows leave 20 at each side
  // and 5 above and below.
  grid->cellWidth = 640;
  grid->cellHeight = 120;
  grid->SetEnabled(false);  // switched on once the rows are made
  quests->dailyScroll = scroll;
  quests->dailyGrid = grid;
  // As with the avatars, only the builder is handed over; the rows are made later, from this
  // template.
  quests->dailyPrefab = std::make_shared<Template>("UI/QuestItem", &BuildQuestRow);

  // The free money under the quests.
  GameObject* freeGo = Node("FreeMoney", popup, {0, -220, 0});
  Picture(freeGo, 600, 90, kPopupDepth + 2);
  // Laid out much like a quest row, with the same bar size and three state groups, but it is a
  // fixed part of the popup and stays put while the list scrolls.
  auto* freeMoney = freeGo->AddComponent<FreeMoney>();
  Text(freeGo, "Title", "Free money", {-150, 25, 0});
  GameObject* bar = Node("Bar", freeGo, {-150, -5, 0});
  auto* fill = Picture(bar, 260, 16, kPopupDepth + 3);
  fill->type = ui::Sprite::Type::Filled;
  fill->color = screen::kGold;
  freeMoney->progressFill = fill;
  freeMoney->progressTxt = Text(freeGo, "Time", "", {-150, -30, 0});
  freeMoney->reward = Text(freeGo, "Reward", "", {60, 25, 0});
  freeMoney->groupUndone = Node("Undone", freeGo);
  // The done group starts hidden and holds the take button, so the money can't be taken while the
  // undone group is the one showing.
  freeMoney->groupDone = Node("Done", freeGo, {}, false);
  freeMoney->groupCollected = Node("Collected", freeGo, {}, false);
  Ref<FreeMoney> freeSelf(freeMoney);
  CustomButton* take = Button(freeMoney->groupDone.get(), "BtnX1", {200, 0, 0}, [freeSelf] {
    if (freeSelf) freeSelf->ButtonX1(1);
  });
  freeMoney->x1reward = Text(take->gameObject(), "Amount", "");
  quests->btnFreeMoney = freeMoney;

  // The whole node starts hidden, and the label and button below are its children, so switching
  // this one object shows or hides them all.
  GameObject* allGo = Node("BtnCollectAll", popup, {0, -290, 0}, false);
  auto* all = allGo->AddComponent<ButtonCollectAllQuestsX2>();
  all->rewardText = Text(allGo, "Amount", "", {0, -15, 0});
  Ref<ButtonCollectAllQuestsX2> allSelf(all);
  Button(allGo, "Btn", {}, [allSelf] {
    if (allSelf) allSelf->CollectAllX2();
  });
  quests->btnX2 = all;
  return quests;
}

// Puts all the panels under one root, so they can be moved or hidden together, and returns the
// components the caller may need. The widget goes only to the profile popup; the links aren't part
// of the result.
ProfilePanels BuildProfilePanels(GameObject* ui, ButtonProfile* widget) {
  ProfilePanels p;
  GameObject* root = Node("ProfilePanels", ui);
  p.profile = BuildProfilePopup(root, widget);
  p.daily = BuildDailyPopup(root);
  p.quests = BuildQuestsScreen(root);
  p.offers = BuildOffers(root);
  BuildLinks(root);
  return p;
}

}  // namespace content
