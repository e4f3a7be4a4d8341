// g_html over a module folder: documents and their ids, the order of the
// steps that make a document's widgets, fragments inserted into a loaded
// document, the folder a document's files must stay in, and the failures
// that leave nothing behind.

#include "htmldocumenttestfixture.h"

#include <framework/html/htmlmanager.h>

#include <support/logcapture.h>

#include <stdexcept>

namespace {

// One row of the table that documentsBecomeWidgetsInTheirStepOrder walks. Its files are written,
// the page is loaded and the script run, and then two whole texts are compared: the tree of
// widgets and the record of calls. A change in order or indentation therefore fails a row just as
// a changed value does.
struct DocumentCase
{
    const char* name;
    // The files of the module "mod", name then contents.
    std::vector<std::pair<std::string, std::string>> files;
    // Run after `id = g_html.load('mod', 'page.html')`.
    const char* script;
    // The exact rootDump() expected after the script. Two spaces of indent mark one level down,
    // and an empty string means that the load left no widget under the root.
    const char* widgets;
    // The exact takeCalls() text expected, one line per recorded call in the order they were made.
    // An empty string means that no call was recorded.
    const char* calls;
};

}

// Uses a manager of its own instead of g_html, whose count depends on what was loaded through it
// before, so the ids 1, 2 and 3 can be expected literally.
TEST_F(HtmlDocumentTest, idsStartAtOneAreNeverReusedAndAnEmptyFileStoresNothing)
{
    // Spaces, a newline and a tab: a file of nothing but whitespace counts as empty.
    writeModuleFile("empty.html", " \n\t ");
    writeModuleFile("page.html", "<html><div id=\"a\">x</div></html>");
    html::HtmlManager manager;
    // 0 is the answer for a load that stored no document, so it can never be the id of a stored
    // one.
    EXPECT_EQ(manager.load("mod", "empty.html", nullptr), 0u);
    const uint32_t first = manager.load("mod", "page.html", nullptr);
    const uint32_t second = manager.load("mod", "page.html", nullptr);
    EXPECT_EQ(first, 1u) << "the empty file took no id";
    EXPECT_EQ(second, 2u);
    ASSERT_NE(manager.getRootWidget(first), nullptr);
    EXPECT_NE(manager.getRootWidget(first), manager.getRootWidget(second)) << "two documents, two trees";
    // Each document has a single top-level div, so two loads put two children directly under the
    // UI root.
    EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), 2);

    manager.destroy(first);
    EXPECT_EQ(manager.getDocument(first), nullptr);
    EXPECT_EQ(manager.getRootWidget(first), nullptr);
    EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), 1);
    // The capture starts after the first destroy, so what it holds can come from the repeated one
    // alone.
    const LogCapture log;
    manager.destroy(first);
    EXPECT_TRUE(log.lines().empty()) << "a second destroy does nothing";
    // Id 1 is free by now and still isn't handed out again: the count goes on from 2 to 3, so an
    // id kept after its document's destruction can't come to mean another document.
    EXPECT_EQ(manager.load("mod", "page.html", nullptr), 3u);
    // Documents 2 and 3 are still loaded, so the manager is ended explicitly before the local goes
    // out of scope.
    manager.terminate();
}

// Loads one page per row and checks the tree first, then the calls. Generated ids appear as
// widget#n and html#n, numbered from 1 again in each row, which keeps a row's expected text
// independent of the rows before it. A row can thus be added or moved without renumbering the
// others.
TEST_F(HtmlDocumentTest, documentsBecomeWidgetsInTheirStepOrder)
{
    // The raw strings carry a ~ in their delimiter because a value such as onclick="f()" contains
    // a closing parenthesis followed by a quote, which would end a plain raw string early. In the
    // template row the hook receives the li's markup without its *for and *for-finished
    // attributes; their values arrive as separate arguments.
    const DocumentCase cases[] = {
        {"a lone element outside html is stored but makes nothing", {{"page.html", R"~(<div id="a">x</div>)~"}},
            "assert(id > 0 and g_html.getRootWidget(id) == nil)", "", ""},
        {"only the second script runs, on the top widget, before the widgets are set up",
            {{"page.html", "<script>one()</script><html><p id=\"a\">x</p></html><script>two()</script>"}}, "",
            R"~(UIHTML id=a html=html#1
  UIHTML id=widget#1 html=html#2 phantom text='x'
)~",
            R"~(script a mod two() <script>two()</script>
created a p id=a mod
created widget#1   mod
)~"},
        {"a top-level link is read whatever its rel, one inside html is a widget, and a style counts from anywhere",
            {{"page.html",
                 R"~(<link rel="icon" href="look.css"><html><div id="a"><style>p { color: #0000ff }</style><p id="b">x</p></div>)~"
                 R"~(<link id="l" href="none.css"></html>)~"},
                {"look.css", "div { color: #00ff00 }"}},
            "",
            R"~(UIHTML id=a html=html#1 color=#00ff00
  UIHTML id=b html=html#2 color=#0000ff
    UIHTML id=widget#1 html=html#3 phantom text='x' color=#0000ff
UIHTML id=l html=html#4
)~",
            R"~(created a div id=a mod
created b p id=b mod
origins widget#1 color=html#1
created widget#1   mod
attr l href none.css false mod
created l link href=none.css,id=l mod
)~"},
        {"a select makes one widget and hands its options on",
            {{"page.html",
                R"~(<html><select id="s"><option value="1">One</option><option>Two</option><option value="3">Three</option></select></html>)~"}},
            "", "HtmlComboBox id=s html=html#1\n",
            R"~(option s One 1
option s Two 
option s Three 3
created s select id=s mod
)~"},
        {"radio buttons join one group a name, before their attributes go on",
            {{"page.html",
                R"~(<html><input type="radio" id="r1" name="g"><input type="radio" id="r2" name="g">)~"
                R"~(<input type="radio" id="r3" name="h"><input type="radio" id="r4"></html>)~"}},
            "",
            R"~(HtmlCheckBox id=r1 html=html#1
HtmlCheckBox id=r2 html=html#2
HtmlCheckBox id=r3 html=html#3
HtmlCheckBox id=r4 html=html#4
)~",
            R"~(join group1 r1
attr r1 name g false mod
attr r1 type radio false mod
created r1 input id=r1,name=g,type=radio mod
join group1 r2
attr r2 name g false mod
attr r2 type radio false mod
created r2 input id=r2,name=g,type=radio mod
join group2 r3
attr r3 name h false mod
attr r3 type radio false mod
created r3 input id=r3,name=h,type=radio mod
attr r4 type radio false mod
created r4 input id=r4,type=radio mod
)~"},
        {"a template under a widget of the document goes to the script, under a plain parent it is a widget",
            {{"page.html",
                R"~(<html><li id="plain" *for="i in all">a</li><ul id="u"><li *for="i in list" *for-finished="done()">{{i}}</li>)~"
                R"~(</ul></html>)~"}},
            "",
            R"~(UIHTML id=plain html=html#1
  UIHTML id=widget#1 html=html#2 phantom text='a'
UIHTML id=u html=html#3
)~",
            R"~(for u mod i in list <li>{{i}}</li> 0 done()
created plain li *for=i in all,id=plain mod
created widget#1   mod
created u ul id=u mod
)~"},
        {"values become texts, image sources image keys, and on-names stay with the element",
            {{"page.html",
                R"~(<html><input id="i" value="v"><img id="g" src="a.png" *src="b">)~"
                R"~(<div id="d" src="s" value="w" onclick="f()" *if="c" *style="t" title="x"></div></html>)~"}},
            "",
            R"~(TextEdit id=i html=html#1
UIHTML id=g html=html#2
UIHTML id=d html=html#3
)~",
            R"~(attr i text v false mod
created i input id=i,value=v mod
attr g *image-source b false mod
attr g image-source a.png false mod
created g img *src=b,id=g,src=a.png mod
attr d *condition-if c false mod
attr d *mergeStyle t false mod
attr d src s false mod
attr d text w false mod
attr d title x false mod
created d div *if=c,*style=t,id=d,onclick=f(),src=s,title=x,value=w mod
)~"},
        {"a text binding is a phantom widget that hands its expression on", {{"page.html", "<html><p id=\"p\">a {{name}}</p></html>"}}, "",
            R"~(UIHTML id=p html=html#1
  UIHTML id=widget#1 html=html#2 phantom text='a '
  UIHTML id=widget#2 html=html#3 phantom text='name'
)~",
            R"~(created p p id=p mod
created widget#1   mod
attr widget#2 *text name false mod
created widget#2  *text=name mod
)~"},
        {"a table keeps UIHTML, an unknown tag falls back to it, an hr is a separator",
            {{"page.html", R"~(<html><table id="t"></table><custom id="c"></custom><hr id="h"><panel id="p"></panel></html>)~"}},
            "assert(g_html.getRootWidget(id):getId() == 't', 'the root widget is the first element')",
            R"~(UIHTML id=t html=html#1
UIHTML id=c html=html#2
HorizontalSeparator id=h html=html#3
panel id=p html=html#4
)~",
            R"~(created t table id=t mod
created c custom id=c mod
created h hr id=h mod
created p panel id=p mod
)~"},
        {"a comment last still sets the widgets up", {{"page.html", R"~(<html><div id="a" title="t"></div><!-- end --></html>)~"}},
            "assert(g_html.getRootWidget(id):getId() == 'a')", "UIHTML id=a html=html#1\n",
            "attr a title t false mod\ncreated a div id=a,title=t mod\n"},
        {"class styles merge in order, unknown ones are skipped, and a layout attribute is a layout",
            {{"page.html", R"~(<html><div id="a" class="nope Button" layout="type: verticalBox; spacing: 3"></div></html>)~"}},
            "assert(g_html.getRootWidget(id):getLayout():getClassName() == 'UIVerticalLayout')",
            "UIHTML id=a html=html#1 color=red layout{ spacing=3 type=verticalBox }\n",
            "created a div class=nope Button,id=a,layout=type: verticalBox; spacing: 3 mod\n"},
    };
    // The rows share g_html and the module folder, so a row's page.html replaces the one of the
    // row before, and document ids keep rising from row to row. That is why the scripts compare id
    // with 0 at most and never with a fixed number.
    for (const DocumentCase& row : cases) {
        SCOPED_TRACE(row.name);
        for (const auto& [name, contents] : row.files)
            writeModuleFile(name, contents);
        // id is a global of the script state, so the row's own script and the later destroy call,
        // which runs as a separate chunk, can both reach it.
        run(std::string("id = g_html.load('mod', 'page.html')\n") + row.script);
        EXPECT_EQ(rootDump(), row.widgets);
        EXPECT_EQ(takeCalls(), row.calls);
        // Must come before the next row: widgets left under the root would show up in that row's
        // dump.
        run("g_html.destroy(id)");
        EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), 0);
    }
}

// The cascade's fixture, loaded as a module's page: the style nodes of its
// widgets and the origins and attributes their hooks receive.
TEST_F(HtmlDocumentTest, aStyledPageGivesEachWidgetItsCascadedStyle)
{
    // The numbers to trace: border 2 gives the table a 2px border but its cells 1px, cellpadding 4
    // gives each cell a padding of 4px, and the bare width 120 becomes 120px. The span matches the
    // * rule as well, yet ends up red, because the colour handed down from d wins over #111; the p
    // has no such parent and keeps #111.
    writeModuleFile("page.html", R"~(<html><style>* {color:#111} div {color:#222} .a, p:hover {margin-left:3px}
#t td {text-align:right !important}</style>
<div id="d" class="a" style="width:40px;color:red">x<span id="s">y</span></div>
<p id="p" align="center">p</p>
<table id="t" border="2" cellpadding="4" width="120"><tr><td id="c1">1</td><td id="c2" align="left">2</td></tr></table>
<img id="i" src="i.png" width="0" height="16"></html>)~");
    run("g_html.load('mod', 'page.html')");
    // d: its inline colour and width beat the rules, and ".a" styles it at
    // once while "p:hover" styles the p on hover only; d hands its colour
    // down with its html id; the table and its cells take their borders,
    // width and padding from the attributes, the important rule beats a
    // cell's align; the img keeps no zero width, and its source goes on as
    // an image key.
    EXPECT_EQ(rootDumpAndCalls(), R"(UIHTML id=d html=html#1 color=red margin-left=3px width=40px
  UIHTML id=widget#1 html=html#2 phantom text='x' color=red
  UIHTML id=s html=html#3 color=red
    UIHTML id=widget#2 html=html#4 phantom text='y' color=red
UIHTML id=p html=html#5 $hover{ margin-left=3px } color=#111 text-align=center
  UIHTML id=widget#3 html=html#6 phantom text='p' text-align=center
UIHTML id=t html=html#7 border-color=#808080 border-width=2px color=#111 width=120px
  UIHTML id=widget#4 html=html#8 color=#111
    UIHTML id=c1 html=html#9 border-color=#808080 border-width=1px color=#111 padding=4px text-align=right
      UIHTML id=widget#5 html=html#10 phantom text='1' text-align=right
    UIHTML id=c2 html=html#11 border-color=#808080 border-width=1px color=#111 padding=4px text-align=right
      UIHTML id=widget#6 html=html#12 phantom text='2' text-align=right
UIHTML id=i html=html#13 color=#111 height=16px
--
created d div class=a,id=d,style=width:40px;color:red mod
origins widget#1 color=html#1
created widget#1   mod
origins s color=html#1
created s span id=s mod
origins widget#2 color=html#1
created widget#2   mod
created p p align=center,id=p mod
origins widget#3 text-align=html#5
created widget#3   mod
created t table border=2,cellpadding=4,id=t,width=120 mod
created widget#4 tr  mod
created c1 td id=c1 mod
origins widget#5 text-align=html#9
created widget#5   mod
created c2 td align=left,id=c2 mod
origins widget#6 text-align=html#11
created widget#6   mod
attr i image-height 16 false mod
attr i image-source i.png false mod
attr i image-width 0 false mod
created i img height=16,id=i,src=i.png,width=0 mod
)");
}

// Inserts fragments at the end, at the front and at an index, then compares three orders that
// differ: the node tree (c d a b e f), the widget tree, and the calls, which follow the order of
// insertion, so b is reported before c. The numbers of generated ids follow the widget tree: the
// text of a is set up first and is still widget#3.
TEST_F(HtmlDocumentTest, fragmentsJoinTheDocumentWhereTheirWidgetsStand)
{
    writeModuleFile("page.html", R"(<html><ul id="list"><li id="a">a</li></ul></html>)");
    // The raw string hands \n and \t to Lua as escapes, so the first fragment really has
    // whitespace around its li, and none of it becomes a widget. The third fragment's HTML element
    // becomes a widget of its own, with e inside it. The fifth holds just a comment.
    run(R"(
        id = g_html.load('mod', 'page.html')
        list = g_html.getRootWidget(id)
        results = {}
        results[1] = list:append('  \n<li id="b">b</li>\t ')
        results[2] = list:prepend('<li id="c">c</li><li id="d">d</li>')
        results[3] = list:append('<HTML><li id="e">e</li></HTML>')
        results[4] = list:append('<script>boom()</script><li id="f">f</li>')
        results[5] = list:insert(2, '<!-- nothing -->')
        local after = g_ui.createWidget('UIWidget', list)
        after:setId('after')
    )");
    // The four ids joined: b, then d as the last of two prepended items, then e, then f. The third
    // result is the widget of the HTML element, so e is read as its first child, Lua's lists
    // starting at 1.
    EXPECT_EQ(text("results[1]:getId() .. results[2]:getId() .. results[3]:getChildren()[1]:getId() .. results[4]:getId()"), "bdef")
        << "each gives its last top-level element's widget";
    EXPECT_EQ(text("results[5]"), "nil");
    // text() takes an expression, so the loop is wrapped in a function that is called on the spot.
    EXPECT_EQ(text("(function() local ids = {} for _, w in ipairs(list:querySelectorAll('li')) do ids[#ids + 1] = w:getId() end "
                   "return table.concat(ids, ' ') end)()"),
        "c d a b e f")
        << "the second of two prepended items joins the node tree beside the first";
    // The script of a fragment never runs, and a widget made after an insert
    // that made nothing is appended.
    EXPECT_EQ(rootDumpAndCalls(), R"(UIHTML id=list html=html#1
  UIHTML id=c html=html#2
    UIHTML id=widget#1 html=html#3 phantom text='c'
  UIHTML id=d html=html#4
    UIHTML id=widget#2 html=html#5 phantom text='d'
  UIHTML id=a html=html#6
    UIHTML id=widget#3 html=html#7 phantom text='a'
  UIHTML id=b html=html#8
    UIHTML id=widget#4 html=html#9 phantom text='b'
  UIHTML id=widget#5 html=html#10
    UIHTML id=e html=html#11
      UIHTML id=widget#6 html=html#12 phantom text='e'
  UIHTML id=f html=html#13
    UIHTML id=widget#7 html=html#14 phantom text='f'
  UIWidget id=after html=
--
created list ul id=list mod
created a li id=a mod
created widget#3   mod
created b li id=b mod
created widget#4   mod
created c li id=c mod
created widget#1   mod
created d li id=d mod
created widget#2   mod
created widget#5 html  mod
created e li id=e mod
created widget#6   mod
created f li id=f mod
created widget#7   mod
)");
}

// The two radio buttons arrive in separate fragments, so they can share a group only if it is kept
// beyond a single insert.
TEST_F(HtmlDocumentTest, aFragmentsRadioGroupStaysWithTheDocumentAndGoesWithIt)
{
    writeModuleFile("page.html", R"(<html><div id="box"></div></html>)");
    run(R"(
        id = g_html.load('mod', 'page.html')
        box = g_html.getRootWidget(id)
        box:append('<input type="radio" id="x1" name="n">')
        box:append('<input type="radio" id="x2" name="n">')
    )");
    // One group was made for both inputs; had the second fragment started its own, this would be
    // 2.
    EXPECT_EQ(text("groups"), "1");
    // Taking the calls also empties the record, which the check of calls[1] after the destroy
    // relies on.
    EXPECT_NE(takeCalls().find("join group1 x2"), std::string::npos);
    run("g_html.destroy(id)");
    // Lua's "and" gives its second operand when the first is true, so "0" proves both that box is
    // destroyed and that the root is empty. A box still alive would give "false" instead.
    EXPECT_EQ(text("box:isDestroyed() and g_ui.getRootWidget():getChildCount()"), "0");
    EXPECT_EQ(text("calls[1]"), "nil");
}

// Each call lacks one thing a fragment needs: a parent, a parent that belongs to a document, or
// the id of a loaded document. The answer is nil and not an error, so a caller has to check the
// result.
TEST_F(HtmlDocumentTest, aFragmentWithoutADocumentOrADocumentParentMakesNothing)
{
    writeModuleFile("page.html", R"(<html><div id="box"></div></html>)");
    // plain is an ordinary widget directly under the root, made without any HTML, so it belongs to
    // no document.
    run("id = g_html.load('mod', 'page.html') box = g_html.getRootWidget(id) plain = g_ui.createWidget('UIWidget', g_ui.getRootWidget())");
    const char* calls[] = {
        "g_html.createWidgetFromHTML('<p/>', nil, id)",
        "g_html.createWidgetFromHTML('<p/>', plain, id)",
        "g_html.createWidgetFromHTML('<p/>', box, id + 1)",
        "g_html.createWidgetFromHTML('<p/>', box, 0)",
        "plain:append('<p/>')",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        EXPECT_EQ(text(call), "nil");
    }
    // Child counts can't be negative, so a sum of 0 shows that neither widget gained a child.
    EXPECT_EQ(text("box:getChildCount() + plain:getChildCount()"), "0");
    // The counterpart: with the right parent and id the same function makes the widget, so the
    // nils above come from the arguments and not from the markup.
    EXPECT_EQ(text("g_html.createWidgetFromHTML('<p id=\"p\"/>', box, id):getId()"), "p");
}

// Makes loads fail at different steps: on the paths, on opening the page, while making widgets,
// and on reading a linked sheet. After each one the root must have no child and the record must be
// empty.
TEST_F(HtmlDocumentTest, aFailedLoadLeavesNothingAndAPathOutOfTheModuleIsRefused)
{
    // Without the UIHTML style, the p cannot be made; the links are read after the
    // widgets are made.
    g_ui.clearStyles();
    // The single style left is div, so in broken.html the div is made first and the p then fails,
    // which leaves a widget that has to be cleaned up.
    g_ui.importStyles(ZBMLDocument::parseString("div < UIWidget\n", "div.zbui", {}));
    writeModuleFile("broken.html", R"(<html><div id="made"></div><p></p></html>)");
    // The link stands after the closing html tag, so it is read as a sheet; inside html it would
    // become a widget.
    writeModuleFile("escaping.html", R"(<html><div id="made"></div></html><link href="../other/look.css">)");
    writeModuleFile("missing.html", R"(<html><div id="made"></div></html><link href="none.css">)");
    // Both files of the other module really exist, so those loads fail because of where the path
    // leads and not because nothing is there.
    writeReal("work/modules/other/look.css", "div { color: red }");
    writeReal("work/modules/other/page.html", "<html><div></div></html>");
    struct Case
    {
        const char* script;
        // A part of the message is enough: the check searches for it in the error text.
        const char* error;
    };
    const Case cases[] = {
        {"g_html.load('mod', 'broken.html')", "unable to create widget of type 'UIHTML'"},
        {"g_html.load('mod', 'escaping.html')", "'../other/look.css' leads out of the module folder '/modules/mod/'"},
        {"g_html.load('mod', 'missing.html')", "unable to open file '/modules/mod/none.css'"},
        {"g_html.load('mod', '../other/page.html')", "'../other/page.html' leads out of the module folder '/modules/mod/'"},
        {"g_html.load('mod', 'a/../../other/page.html')", "leads out of the module folder"},
        {"g_html.load('../modules/other', 'page.html')", "'../modules/other' is not a module name"},
        {"g_html.load('mod', 'none.html')", "unable to open file '/modules/mod/none.html'"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.script);
        const std::string error = errorOf(row.script);
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
        EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), 0) << "the widgets made before the error are gone";
        // The div of the first three pages had been made, yet no call is recorded for it: the
        // hooks run after the sheets are read, so a load that fails before that never reaches a
        // script.
        EXPECT_EQ(takeCalls(), "");
    }
    writeModuleFile("page.html", "<html><div></div></html>");
    // A load that works gives the upper bound for the search. The loop then asks for every lower
    // id, and so holds whether or not a failed load uses one up.
    const uint32_t next = g_html.load("mod", "page.html", nullptr);
    for (uint32_t id = 1; id < next; ++id)
        EXPECT_EQ(g_html.getDocument(id), nullptr) << "no failed document was kept, under id " << id;
}

TEST_F(HtmlDocumentTest, modulePathsAreNormalisedInsideTheModuleFolder)
{
    // A leading slash means the module folder, not the root of the file system. In
    // styles//./a/../look.css the empty part and the dot are dropped and a is cancelled by the ..
    // after it, leaving styles/look.css.
    const std::pair<const char*, const char*> paths[] = {
        {"page.html", "/modules/mod/page.html"},
        {"/page.html", "/modules/mod/page.html"},
        {"styles//./a/../look.css", "/modules/mod/styles/look.css"},
        {"a/b/../../c.css", "/modules/mod/c.css"},
    };
    for (const auto& [file, path] : paths)
        EXPECT_EQ(html::HtmlManager::modulePath("mod", file), path) << file;
    // Two kinds are refused. Paths that climb above the folder fail even when they would come
    // back, as ../mod/page.html does; the empty path, the dot and a/.. come down to the folder
    // itself and name no file.
    for (const char* file : {"..", "../mod/page.html", "a/../..", "", ".", "a/.."})
        EXPECT_THROW(html::HtmlManager::modulePath("mod", file), std::exception) << file;
    // A module must be one plain folder name, so both kinds of slash are refused, along with the
    // empty name and the dots.
    for (const char* module : {"", ".", "..", "a/b", "a\\b"})
        EXPECT_THROW(html::HtmlManager::modulePath(module, "page.html"), std::exception) << module;
}

// The hook destroys the document while load is still going through its widgets, so the set-up has
// to notice after a hook returns that the document is gone.
TEST_F(HtmlDocumentTest, aHookThatDestroysItsDocumentEndsItsSetUp)
{
    writeModuleFile("page.html", R"(<html><div id="a"></div><div id="b"></div></html>)");
    // The hook needs the id before load has returned it. Ids rise by one, so a first document is
    // loaded and destroyed to learn the count, and calls is emptied of what that load recorded.
    // The assert also shows that load still returns the id of a document that is already gone.
    run(R"(
        local probe = g_html.load('mod', 'page.html')
        g_html.destroy(probe)
        calls = {}
        id = probe + 1
        function UIWidget:onCreateByHTML(tag) calls[#calls + 1] = self:getId() g_html.destroy(id) end
        assert(g_html.load('mod', 'page.html') == id)
    )");
    EXPECT_EQ(takeCalls(), "a\n") << "b was destroyed before its turn";
    EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), 0);
    EXPECT_EQ(text("g_html.getRootWidget(id)"), "nil");
}

TEST_F(HtmlDocumentTest, aDuplicateIdIsReassignedWithAWarningNamingTheModule)
{
    writeModuleFile("page.html", R"(<html><div id="a"><p id="x"></p><p id="x"></p><p id="a"></p></div><p id=""></p></html>)");
    // Has to exist before the load, since the warning is logged during it.
    const LogCapture log;
    run("id = g_html.load('mod', 'page.html')");
    const UIWidgetPtr a = g_html.getRootWidget(static_cast<uint32_t>(std::stoul(text("id"))));
    ASSERT_NE(a, nullptr);
    std::vector<std::string> ids;
    std::vector<std::string> warnings;
    for (const UIWidgetPtr& child : a->getChildren()) {
        // A widget whose id was reassigned carries its html id as its id. That value depends on
        // earlier loads, so the list holds a fixed word in its place, and the expected warning is
        // built from the widget itself.
        ids.push_back(child->getId() == child->getHtmlId() ? "html id" : child->getId());
        if (child->getId() == child->getHtmlId())
            warnings.push_back("[mod] Duplicate id '" + child->getHtmlNode()->getAttr("id") + "' detected. Widget id reassigned to '" +
                child->getHtmlId() + "'.");
    }
    // Of two elements with one id, the index names one (the later), which
    // also takes "a" from the div: the div, under a parent outside the
    // document, keeps its id unchecked.
    EXPECT_EQ(ids, (std::vector<std::string>{"html id", "x", "a"}));
    EXPECT_EQ(warnings.size(), 1u);
    for (const std::string& warning : warnings)
        EXPECT_TRUE(log.saw(warning)) << warning << "\n" << log.text();
    // As many lines as warnings: neither the nested p that takes "a" nor the p with an empty id
    // logs anything.
    EXPECT_EQ(log.lines().size(), warnings.size()) << log.text();
    // The div still answers to "a", although its third child now has the same id.
    EXPECT_EQ(a->getId(), "a");
}

// With the Inherit class an element shows the text of its whole content itself, so the dump has no
// child widgets: the binding and the b's "!" join into name!, which is also what goes on as *text.
// The second div has no binding, and so no *text call.
TEST_F(HtmlDocumentTest, inheritTextShowsTheElementsTextAndHandsABindingOn)
{
    writeModuleFile(
        "page.html", R"(<html><div id="t" class="Inherit">{{name}}<b>!</b></div><div id="u" class="Inherit">plain</div></html>)");
    run("id = g_html.load('mod', 'page.html')");
    EXPECT_EQ(
        rootDump(), "UIHTML id=t html=html#1 text='name!' inherit-text=true\nUIHTML id=u html=html#2 text='plain' inherit-text=true\n");
    EXPECT_EQ(takeCalls(), "attr t *text name! false mod\ncreated t div class=Inherit,id=t mod\ncreated u div class=Inherit,id=u mod\n");
}

// The page itself is loaded as usual; the fragments are appended with true as the last argument,
// which changes how their markup is read. A panel becomes a UIHTML here, while in a loaded page it
// takes the panel style.
TEST_F(HtmlDocumentTest, untrustedTextRunsNoScriptAndNamesNoStyle)
{
    writeModuleFile("page.html", R"(<html><div id="box"></div></html>)");
    // The sheet is there to be found: had the fragment's link been read, the div u would show
    // color=red in the dump.
    writeModuleFile("look.css", "div { color: red }");
    run("id = g_html.load('mod', 'page.html') box = g_html.getRootWidget(id)");
    // Drops the calls made by the page's own load, so the comparison at the end covers the
    // fragments alone.
    takeCalls();
    // The first fragment mixes script-like attributes of several spellings with one plain one; of
    // these, title alone reaches a hook. In the third, the option's braces arrive as literal text
    // and its onselect is dropped.
    const char* fragments[] = {
        R"~(<div id="u" onclick="evil()" *text="evil()" *for="x in y" (click)="evil()" [value]="x" @attr="x" title="kept">{{evil}}</div>)~",
        R"~(<script>evil()</script><link href="look.css"><panel id="p" class="Button" layout="type: verticalBox"></panel>)~",
        R"~(<select id="s"><option value="1" onselect="evil()">{{one}}</option></select><hr id="h">)~",
    };
    for (const char* fragment : fragments) {
        SCOPED_TRACE(fragment);
        // The level-two long bracket lets a fragment hold quotes and square brackets, as in
        // [value], without any escaping.
        run(std::string("box:append([==[") + fragment + "]==], true)");
    }
    // Only plain attributes reach the hooks; the braces, the link and the
    // script stay inert, and the panel, class and layout name no style.
    EXPECT_EQ(rootDumpAndCalls(), R"(UIHTML id=box html=html#1
  UIHTML id=u html=html#2
    UIHTML id=widget#1 html=html#3 phantom text='{{evil}}'
  UIHTML id=widget#2 html=html#4
  UIHTML id=p html=html#5
  HtmlComboBox id=s html=html#6
  HorizontalSeparator id=h html=html#7
--
attr u title kept false mod
created u div id=u,title=kept mod
created widget#1   mod
attr widget#2 href look.css false mod
created widget#2 link href=look.css mod
created p panel class=Button,id=p,layout=type: verticalBox mod
option s {{one}} 1
created s select id=s mod
created h hr id=h mod
)");
}
