// The widget toolkit: the game's 2D interface, laid out in the transform hierarchy (the hierarchy of
// scene objects is the hierarchy of widgets). Headless runs lay out and dispatch events exactly as
// windowed ones; only drawing is skipped.
//
// Structure
//   WidgetRoot       top of an interface: 1280 x 720 design area scaled to the screen, UI camera,
//                    per-frame layout, hit testing, the refresh broadcast
//   Panel            draws the widgets beneath it in depth order: alpha, depth, clipping, draw calls
//   WidgetRect       base of widgets and panels: four side anchors, alpha down the hierarchy, corners
//   Widget           size, nine pivots, depth, colour; a plain one is a container or a touch area
//
// Drawing widgets
//   Sprite           a named sprite of an atlas, nine-sliced when it has borders
//   Label            text with inline markup (colours, bold, italic, underline, strike, sup, sub,
//                    the :credit: symbol), alignment, wrapping and overflow
//   TextureWidget    an image on a widget
//   SpriteAtlas      named sprites of one image; SpriteAtlas::Interface() is painted at start-up
//   Font, Markup, TextLayout   the text pipeline behind labels (FreeType, DejaVu Sans)
//   WidgetDrawList   a panel's batched screen quads; WidgetRenderLayer draws them all through the
//                    renderer's interface canvas
//
// Motion
//   Tween            duration, delay, curve, once / loop / ping-pong, real or game time
//   TweenAlpha, TweenColor, TweenScale, TweenPosition
//   SpriteAnimation  steps a sprite through a list of sprite names
//
// Input
//   WidgetEvents     pointer samples in, widget events out (press, click, double click, drag, scroll,
//                    hover), several touches at once
//   WidgetInput      feeds WidgetEvents from the platform's touches, mouse and wheel
//   PointerHandler   what a component implements to hear them; PointerListener does it with callbacks
//   TextEntryKeyboard  the phone's text keyboard: open with text, placeholder and options; poll status
//
// System layer
//   Overlay          toasts, banners in dp, full-screen adverts, forms and the keyboard above the game
#pragma once

#include "platform/widgets/Font.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Markup.h"
#include "platform/widgets/Overlay.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/PointerHandler.h"
#include "platform/widgets/PointerListener.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/SpriteAnimation.h"
#include "platform/widgets/SpriteAtlas.h"
#include "platform/widgets/TextEntryKeyboard.h"
#include "platform/widgets/TextureWidget.h"
#include "platform/widgets/Tween.h"
#include "platform/widgets/TweenAlpha.h"
#include "platform/widgets/TweenColor.h"
#include "platform/widgets/TweenPosition.h"
#include "platform/widgets/TweenScale.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/WidgetDrawList.h"
#include "platform/widgets/WidgetEvents.h"
#include "platform/widgets/WidgetInput.h"
#include "platform/widgets/WidgetRect.h"
#include "platform/widgets/WidgetRenderLayer.h"
#include "platform/widgets/WidgetRoot.h"
