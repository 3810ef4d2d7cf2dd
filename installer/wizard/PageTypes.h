#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Page identifiers of the wizard; 4 is not used.
enum class PageId : int32_t
{
    Initialize = 0,
    Eula = 1,
    Selection = 2,
    VSTPath = 3,
    Install = 5,
    Finish = 6,
    Welcome = 7,
};

// What a worker publishes under its page's lock.
enum class WorkerStatus : int32_t
{
    Running = 1,
    Finished = 2,
    Failed = 3,
};

enum class FontRole
{
    Title,
    Heading,
    Body,
    Small,
    Button,
    Mono,
};

enum class TextAlign
{
    Left,
    Centred,
};

// A rectangle in the coordinates of the view that holds it: left, top, right, bottom.
struct PageRect
{
    double left = 0, top = 0, right = 0, bottom = 0;

    double getWidth() const { return right - left; }
    double getHeight() const { return bottom - top; }
    bool operator==(const PageRect&) const = default;
};

struct LabelSpec
{
    std::string text;
    PageRect rect;
    FontRole font = FontRole::Body;
    TextAlign align = TextAlign::Left;
};

// A push button; its tag is the event value it reports.
struct ButtonSpec
{
    int tag = 0;
    std::string caption;
    PageRect rect;
};

// A checkbox row; value is the toggle's value (0 or 1).
struct RowSpec
{
    int tag = 0;
    std::string caption;
    PageRect rect;
    float value = 0.0f;
    bool checked = false;
};

// A link button over a licence line, in the scroll view's coordinates.
struct LinkSpec
{
    std::string link;
    PageRect rect;
};

struct FieldSpec
{
    int tag = 0;
    std::string text;
    PageRect rect;
};

// The licence page's scroll view: one label per line and the link buttons over them.
struct ScrollSpec
{
    PageRect rect;
    double containerWidth = 0, containerHeight = 0;
    std::vector<LabelSpec> lines;
    std::vector<LinkSpec> links;
};

// Everything a page shows, in the content area's coordinates. Contents only grow: fixed views at
// construction, texts and lists on the first show.
struct PageContents
{
    std::vector<LabelSpec> labels;
    std::vector<ButtonSpec> buttons;
    std::vector<RowSpec> rows;
    std::vector<FieldSpec> fields;
    std::vector<ScrollSpec> scrollViews;
};
