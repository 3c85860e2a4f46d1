/*
 * Lists the tasks under a header that shows who is logged in. loadView builds the header and
 * table; viewDidLoad connects the table, saves the header's full height and subscribes to two
 * notifications, one leading to setup for the rows and the other to setupLogin for the header. A
 * row's index doubles as its task type: it configures the cell and, after a tap, travels through
 * indexSelected_ to the detail screen.
 */
#include "screens/tasks/ZKITasksViewController.h"

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKITasksManager.h"
#include "platform/SharedFrom.h"
#include "platform/sdk/Sdks.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "screens/account/ZKITypeFacebook.h"
#include "screens/tasks/ZKITaskTableViewCell.h"
#include "screens/tasks/ZKITaskViewController.h"
#include "services/ZKUDefaults.h"
#include "services/ZKULoginManager.h"

namespace {

using ui::Edge;

constexpr const char* kProfileImage = "loginProfile";

// Both pictures get the same place and size, so swapping them is only a matter of hiding one and
// showing the other.
void placePicture(ui::View& header, const std::shared_ptr<ui::View>& picture) {
    header.addSubview(picture);
    picture->pin(Edge::Leading, 16);
    picture->pin(Edge::CenterY);
    picture->pin(Edge::Width, ZKITasksViewController::kPictureSize);
    picture->pin(Edge::Height, ZKITasksViewController::kPictureSize);
}

}  // namespace

void ZKITasksViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 520});
    root->setTestId("tasks");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mainView_ = root;

    auto header = std::make_shared<ui::View>();
    header->setTestId("tasks.loginView");
    header->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    // Without clipping, the pictures, which have a fixed size, would still be drawn over the table
    // when the header's height is 0.
    header->setClipsToBounds(true);
    root->addSubview(header);
    header->pin(Edge::Leading);
    header->pin(Edge::Trailing);
    header->pin(Edge::Top);
    // The constraint is kept because setupLogin closes and opens the header through its constant.
    heightLoginViewConstraint_ = header->pin(Edge::Height, kLoginViewHeight);

    auto picture = std::make_shared<ui::ImageView>();
    picture->setTestId("tasks.loginImageView");
    picture->setContentMode(ui::ContentMode::AspectFill);
    placePicture(*header, picture);
    loginImageView_ = picture;

    auto facebook = sdk::Sdks::shared()->social->makeProfilePictureView();
    facebook->setTestId("tasks.facebookImageView");
    placePicture(*header, facebook);
    facebookImageView_ = facebook;

    auto name = LabelStyle{kQuicksandBold, 16, OrbelinColors::mainGrayColor()}.make<ZKIQuickSandBoldLabel>(
        "tasks.loginNameLabel", "");
    header->addSubview(name);
    // Placed after the plain picture even when the Facebook one is shown; both share one frame, so
    // the name fits either.
    name->pin(Edge::Leading, picture, Edge::Trailing, 12);
    name->pin(Edge::Trailing, 16);
    name->pin(Edge::Top);
    name->pin(Edge::Bottom);
    loginNameLabel_ = name;

    auto table = std::make_shared<ui::TableView>();
    table->setTestId("tasks.tasksTableView");
    table->setBackgroundColor(ui::Color::white());
    table->registerNib(ZKITaskTableViewCell::kNibName, kCellIdentifier);
    root->addSubview(table);
    table->pin(Edge::Leading);
    table->pin(Edge::Trailing);
    // Hangs from the header's bottom, so the table moves up and gains the room when the header
    // closes.
    table->pin(Edge::Top, header, Edge::Bottom);
    table->pin(Edge::Bottom);
    tasksTableView_ = table;
    setView(root);
}

void ZKITasksViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto self = platform::sharedFrom(this);
    if (auto table = tasksTableView()) {
        table->setDelegate(platform::WeakDelegate<ui::TableViewDelegate>(self));
        table->setDataSource(platform::WeakDelegate<ui::TableViewDataSource>(self));
    }
    // Has to come before setupLogin, which may set the constant to 0; read afterwards, the full
    // height would be lost and showLoginHeader would restore 0.
    if (auto height = heightLoginViewConstraint()) heightLoginViewConstraintInit_ = height->constant();
    setupLogin();
    setup();
    auto& centre = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr weak = self;
    taskObserver_ = centre.addObserver(ZKITasksManager::kTaskDidCompleteNotification, [weak](const auto&) {
        if (auto screen = weak.lock()) screen->setup();
    });
    loginObserver_ = centre.addObserver(ZKULoginManager::kLoginChangeNotification, [weak](const auto&) {
        if (auto screen = weak.lock()) screen->setupLogin();
    });
}

// Reloads the whole table, because a completed task changes its row's badge.
void ZKITasksViewController::setup() {
    completedTasks_ = ZKITasksManager::sharedManager()->completedTasks();
    if (auto table = tasksTableView()) table->reloadData();
}

// Runs at load and after each login change, so every handled case sets the header's height again,
// whichever state came before. A login type not listed leaves the header as it is.
void ZKITasksViewController::setupLogin() {
    const auto picture = loginImageView();
    const auto facebook = facebookImageView();
    switch (ZKULoginManager::currentLoginType()) {
        case ZKULoginManager::kNotLogged:
            // Only the height changes here: the name and pictures keep their last content, clipped
            // away by the header.
            if (auto height = heightLoginViewConstraint()) height->setConstant(0);
            view()->layoutIfNeeded();
            break;
        case ZKULoginManager::kOwnAccount:
        case ZKULoginManager::kWithPicture: {
            showLoginHeader(picture, facebook);
            if (auto label = loginNameLabel()) label->setText(ZKUDefaults::loginUserName().value_or(""));
            // The name is already set by now, so a missing picture view costs only the picture.
            if (!picture) break;
            const auto placeholder = ui::ImageCatalog::named(kProfileImage);
            const auto address = ZKUDefaults::loginUserPicture();
            // Only kWithPicture with a stored, non-empty address loads an image; kOwnAccount gets
            // the placeholder even if an address is stored.
            if (ZKULoginManager::currentLoginType() == ZKULoginManager::kWithPicture && address &&
                !address->empty())
                platform::ImageLoader::shared()->setImage(picture, *address, placeholder);
            else
                picture->setImage(placeholder);
            break;
        }
        case ZKULoginManager::kFacebook: {
            showLoginHeader(facebook, picture);
            const auto weak = platform::weakFrom(this);
            // The name arrives through a callback, so the screen is held weakly and may be gone by
            // then. Until the callback runs, the label keeps its former text.
            ZKITypeFacebook::requestUserName([weak](const std::string& name) {
                const auto screen = weak.lock();
                if (!screen) return;
                if (auto label = screen->loginNameLabel()) label->setText(name);
            });
            break;
        }
        default:
            break;
    }
}

// Opens the header to its saved height, shows the first picture and hides the second. Either may
// be null: the height is restored regardless, and a null second picture is skipped.
void ZKITasksViewController::showLoginHeader(const std::shared_ptr<ui::View>& picture,
                                             const std::shared_ptr<ui::View>& other) {
    if (auto height = heightLoginViewConstraint()) height->setConstant(heightLoginViewConstraintInit_);
    // Layout has to be brought up to date before the corner radius is taken from the picture's
    // bounds. At a height of 40, for example, the radius would be 20.
    view()->layoutIfNeeded();
    if (other) other->setHidden(true);
    if (!picture) return;
    picture->layer().setCornerRadius(picture->bounds().size.height / 2);
    picture->setClipsToBounds(true);
    picture->setHidden(false);
}

// Names the optional table methods this class offers. Another one added to the class needs its
// selector here as well.
bool ZKITasksViewController::respondsToSelector(std::string_view selector) const {
    return selector == "tableView:heightForRowAtIndexPath:" ||
           selector == "tableView:didSelectRowAtIndexPath:";
}

int ZKITasksViewController::numberOfRows(ui::TableView&, int) {
    return ZKITasksManager::kTaskCount;
}

// A cell of another class is returned unconfigured instead of failing.
std::shared_ptr<ui::TableViewCell> ZKITasksViewController::cellForRow(ui::TableView& table,
                                                                      ui::IndexPath indexPath) {
    auto cell = table.dequeue(kCellIdentifier, indexPath);
    if (auto task = std::dynamic_pointer_cast<ZKITaskTableViewCell>(cell))
        task->configureWithTaskType(indexPath.row);
    return cell;
}

double ZKITasksViewController::heightForRow(ui::TableView&, ui::IndexPath) {
    return kRowHeight;
}

void ZKITasksViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    // Must be stored before performSegue, since prepareForSegue reads it to tell the detail which
    // task to show.
    indexSelected_ = indexPath.row;
    performSegue(kTaskSegueIdentifier);
}

// Runs before the detail's view loads, in time for its viewDidLoad to use the type. A segue to
// another kind of screen is left alone.
void ZKITasksViewController::prepareForSegue(ui::Segue& segue) {
    if (auto detail = segue.destinationAs<ZKITaskViewController>()) detail->setTaskType(indexSelected_);
}
