#pragma once
// What the first-use tips ask of the screen that shows a page: the view a tip of a kind points at.
// Tip kinds: 0 podcasts, 1 charts, 2 favourites, 3 settings, 4 search, 5 the player's favourite
// button, 6 the menu button, 7 none.
//
// Main thread only.

#include <memory>

namespace ui {
class View;
}

class ZKITutorialDelegate {
public:
    enum TipKind : int {
        kTipPodcasts = 0,
        kTipCharts = 1,
        kTipFavorites = 2,
        kTipSettings = 3,
        kTipSearch = 4,
        kTipFavoriteButton = 5,
        kTipMenuButton = 6,
        kTipNone = 7,
    };

    virtual ~ZKITutorialDelegate() = default;
    // The view a tip of `kind` points at on this page; none when the page has none.
    virtual std::shared_ptr<ui::View> viewForAnchor(int kind) = 0;
};
