#pragma once
// The typeface classes' common part: a view of kind Base (a label, a scrolling label or a button)
// that takes the Quicksand face Face when its scene wakes it, at the point size the scene gave its
// text, whatever family the scene named; a button also gets corners rounded by 4 points. The faces
// are the font registry's names (platform/ui/resources/FontRegistry.h).
//
// Main thread only, as the views are. Nothing throws but std::bad_alloc.

#include <type_traits>

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

inline constexpr char kQuicksandBold[] = "Quicksand-Bold";
inline constexpr char kQuicksandRegular[] = "Quicksand-Regular";
inline constexpr char kQuicksandLight[] = "Quicksand-Light";

template <class Base, const char* Face>
class QuicksandTypeface : public Base {
public:
    static constexpr double kButtonCornerRadius = 4.0;

    using Base::Base;

    void awakeFromNib() override {
        Base::awakeFromNib();
        if constexpr (std::is_base_of_v<ui::Button, Base>) {
            this->titleLabel().setFont({Face, this->titleLabel().font().size});
            this->layer().setCornerRadius(kButtonCornerRadius);
        } else {
            this->setFont({Face, this->font().size});
        }
    }
};
