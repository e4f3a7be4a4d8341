// g_html over a module folder: documents and their ids, the order of the
// steps that make a document's widgets, fragments inserted into a loaded
// document, the folder a document's files must stay in, and the failures
// that leave nothing behind.

#include "htmldocumenttestfixture.h"

#include <framework/html/htmlmanager.h>

#include <support/logcapture.h>

#include <stdexcept>

namespace {

struct DocumentCase
{
    const char* name;
    // The files of the module "mod", name then contents.
    std::vector<std::pair<std::string, std::string>> files;
    // Run after `id = g_html.load('mod', 'page.html')`.
    const char* script;
    const char* widgets;
    const char* calls;
};

}

TEST_F(HtmlDocumentTest, idsStartAtOneAreNeverReusedAndAnEmptyFileStoresNothing)
{
    writeModuleFile("empty.html", " \n\t ");
    writeModuleFile("page.html", "<html><div id=\"a\">x</div></html>");
    html::HtmlManager manager;
    EXPECT_EQ(manager.load("mod", "empty.html", nullptr), 0u);
    const uint32_t first = manager.load("mod", "page.html", nullptr);
    const uint32_t second = manager.load("mod", "page.html", nullptr);
    EXPECT_EQ(first, 1u) << "the empty file took no id";
    EXPECT_EQ(second, 2u);
    ASSERT_NE(manager.getRootWidget(first), nullptr);
    EXPECT_NE(manager.getRootWidget(first), manager.getRootWidget(second)) << "two documents, two trees";
    EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), 2);

    manager.destroy(first);
    EXPECT_EQ(manager.getDocument(first), nullptr);
    EXPECT_EQ(manager.getRootWidget(first), nullptr);
    EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), 1);
    const LogCapture log;
    manager.destroy(first);
    EXPECT_TRUE(log.lines().empty()) << "a second destroy does nothing";
    EXPECT_EQ(manager.load("mod", "page.html", nullptr), 3u);
    manager.terminate();
}

TEST_F(HtmlDocumentTest, documentsBecomeWidgetsInTheirStepOrder)
{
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
origins widget#1 color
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
            {{"page.html", R"~(<html><table id="t"></table><custom id="c"></custom><hr id="h"><panel id="p"></panel></html>)~"}}, "",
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
    for (const DocumentCase& row : cases) {
        SCOPED_TRACE(row.name);
        for (const auto& [name, contents] : row.files)
            writeModuleFile(name, contents);
        run(std::string("id = g_html.load('mod', 'page.html')\n") + row.script);
        EXPECT_EQ(rootDump(), row.widgets);
        EXPECT_EQ(takeCalls(), row.calls);
        run("g_html.destroy(id)");
        EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), 0);
    }
}
