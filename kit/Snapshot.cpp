/*
 * Hands the picture-taking to the view class's own snapshot().
 */
#include "kit/Snapshot.h"

std::shared_ptr<ui::ImageView> Snapshot::mySnapshotView(ui::View& view) {
    return view.snapshot();
}
