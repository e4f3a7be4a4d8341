/*
 * Forward-declares the widget, layout and HTML node classes and gives each of them except
 * UIManager a shared_ptr alias, so that headers can name and pass these types without their
 * definitions. UIWidgetList holds owning pointers: a copy of the list keeps its widgets alive for
 * as long as the copy exists.
 */
#pragma once

#include <deque>
#include <memory>
#include <vector>

class HtmlNode;
class UIAnchor;
class UIAnchorGroup;
class UIAnchorLayout;
class UIBoxLayout;
class UIGridLayout;
class UIHorizontalLayout;
class UILayout;
class UIManager;
class UIParticles;
class UIQrCode;
class UITextEdit;
class UIVerticalLayout;
class UIWidget;

using HtmlNodePtr = std::shared_ptr<HtmlNode>;
using UIAnchorPtr = std::shared_ptr<UIAnchor>;
using UIAnchorGroupPtr = std::shared_ptr<UIAnchorGroup>;
using UIAnchorLayoutPtr = std::shared_ptr<UIAnchorLayout>;
using UIBoxLayoutPtr = std::shared_ptr<UIBoxLayout>;
using UIGridLayoutPtr = std::shared_ptr<UIGridLayout>;
using UIHorizontalLayoutPtr = std::shared_ptr<UIHorizontalLayout>;
using UILayoutPtr = std::shared_ptr<UILayout>;
using UIParticlesPtr = std::shared_ptr<UIParticles>;
using UIQrCodePtr = std::shared_ptr<UIQrCode>;
using UITextEditPtr = std::shared_ptr<UITextEdit>;
using UIVerticalLayoutPtr = std::shared_ptr<UIVerticalLayout>;
using UIWidgetPtr = std::shared_ptr<UIWidget>;

using UIWidgetList = std::deque<UIWidgetPtr>;
