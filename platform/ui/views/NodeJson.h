#pragma once
// The node JSON the renderer sends for a view subtree, and the window list around it:
//
//   {"id":17,"t":"Button","n":"miniPlayer.favButton","f":[304,8,30,30],"a":0.7,"hid":false,
//    "bg":"#00000000","clip":false,"ui":true,"l":{...},"tx":{...},"img":{...},"st":{...},
//    "anim":{"id":9,"d":0.3,"dl":0,"c":"easeInOut","from":{"f":[375,0,375,603],"a":0}},
//    "vt":{"k":"flipFromRight","d":0.3},"c":[...]}
//
// `f` is the frame in the parent's coordinates; `l` (layer) lists only what differs from a plain
// layer; `anim` is the view's running animation: its id (one per animation), transition (a spring
// as "spring(damping,velocity)") and, in `from`, the values the properties it changes had when it
// began (frame, alpha, background colour, transform), so that a view added in the same step as its
// animation is seen moving in; `vt` is the running view transition. The kinds of view add `tx`,
// `img`, `st`. `pt` true marks a view that touches pass through (its subviews still take them).
// The children of a hidden view are left out. Main thread only.
//
// What the layer draws, in its own points:
//
//   "sub":  [{"f":[12,12,210,110],"cr":4,"bw":1,"bc":"#FFFFFFFF","bg":"#00000080",
//             "sh":[0,0,3,0.5,"#000000FF"]}]                        sublayers, back to front
//   "gr":   {"k":"radial","p0":[160,284],"p1":[160,284],"r0":0,"r1":568,"ext":[false,true],
//            "s":[[0,"#0000004D"],[1,"#000000CC"]]}                   the layer's gradient
//   "draw": [{"ell":[4,3,24,24],"fillGr":{...},"lw":2,"sc":"#FFFFFFFF","sh":[0,1,3,1,"#000000FF"]},
//            {"poly":[[22.36,11.46],...],"fill":"#FFFFFFFF"}]            shapes, back to front
//
// A shadow is [dx, dy, blur radius, opacity, colour]; a gradient's stops are [location, colour].

#include <nlohmann/json_fwd.hpp>

namespace ui {

class View;
class Window;

nlohmann::json nodeJson(const View& view);
// The node without its children ("c"); a hidden view's children are left out of its node.
nlohmann::json nodeFields(const View& view);

// {"windows":[{"id":1,"level":0,"key":true,"root":{node}}...]}: the visible windows, back to front.
nlohmann::json windowsJson();
// A window's entry of that list without its root: {"id":1,"level":0,"key":true}.
nlohmann::json windowFields(const Window& window);

}  // namespace ui
