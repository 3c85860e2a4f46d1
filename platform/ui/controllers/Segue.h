#pragma once
// A transition between two scenes of a storyboard, as a scene declares it (SegueDescription) and as it runs
// (Segue): the source's prepareForSegue() sees it before it is performed.
//
//   embed   the destination becomes a child of the source, filling the container view (by test id)
//           of the source's view; performed while the source loads its view, before viewDidLoad
//   modal   the source presents the destination
//   push    the source's navigation controller pushes the destination (presented when there is none)
//   custom  its own perform; none does nothing (the source's prepareForSegue does the work)
//
// A scene declares its segues with the factories below:
//
//     .segues = {ui::SegueDescription::embed("embedList", "ZKIListViewController", "screen.listContainer"),
//                ui::SegueDescription::push("showTime", "alarmTimeViewController")}
//
// and its prepareForSegue() takes the destination as the class it expects (segue.destinationAs<T>()).
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace ui {

class Segue;
class ViewController;

struct SegueDescription {
    enum class Kind { Embed, Modal, Push, Custom };

    std::string identifier;
    Kind kind = Kind::Modal;
    // The destination scene's identifier in the same storyboard.
    std::string destination;
    // Embed: the test id of the container view in the source's view; empty for the view itself.
    std::string container;
    // Custom: what performing it does.
    std::function<void(Segue&)> perform;

    // `destination` becomes a child filling the view of test id `container` (empty: the whole view).
    static SegueDescription embed(std::string identifier, std::string destination, std::string container);
    static SegueDescription modal(std::string identifier, std::string destination);
    static SegueDescription push(std::string identifier, std::string destination);
};

class Segue {
public:
    Segue(SegueDescription description, std::shared_ptr<ViewController> source,
          std::shared_ptr<ViewController> destination);

    const std::string& identifier() const { return description_.identifier; }
    SegueDescription::Kind kind() const { return description_.kind; }
    const std::shared_ptr<ViewController>& source() const { return source_; }
    const std::shared_ptr<ViewController>& destination() const { return destination_; }
    // The destination when it is a T; none otherwise.
    template <class T>
    std::shared_ptr<T> destinationAs() const {
        return std::dynamic_pointer_cast<T>(destination_);
    }

    // Modal, push and custom segues; embedding is the loading view's work.
    void perform();

private:
    SegueDescription description_;
    std::shared_ptr<ViewController> source_;
    std::shared_ptr<ViewController> destination_;
};

}  // namespace ui
