-- The sample's HTML page: it brings the styles and the radio group class
-- that HTML documents ask of their module, loads page.html through g_html
-- into the top right corner of the window, and fills the page's list with append.

HtmlPage = {
    news = { 'The gates of the demo world are open.', 'Walk with the arrow keys.', 'Say hello with Enter.' },
}

-- The group of the radio buttons that share a "name": one of them checked
-- at a time.
UIRadioGroup = UIRadioGroup or setmetatable({}, { __index = UIWidget })

function UIRadioGroup.create()
    local group = UIWidget.create()
    group.buttons = {}
    function group:addWidget(button)
        table.insert(self.buttons, button)
        button.onCheckChange = function(checkedButton, checked)
            if not checked then return end
            for _, other in ipairs(self.buttons) do
                if other ~= checkedButton then other:setChecked(false) end
            end
        end
    end
    return group
end

function HtmlPage.show()
    g_ui.importStyle('/modules/htmlpage/htmlstyles')
    HtmlPage.host = g_ui.createWidget('HtmlPageHost', g_ui.getRootWidget())
    HtmlPage.document = g_html.load('htmlpage', 'page.html', HtmlPage.host)
    local page = g_html.getRootWidget(HtmlPage.document)
    local news = page:querySelector('#news')
    for _, line in ipairs(HtmlPage.news) do
        news:append('<li>' .. line .. '</li>')
    end
    g_logger.info(string.format('The HTML page is open: %d news, table %d wide.', #news:getChildren(),
        page:querySelector('#stats'):getWidth()))
end

function HtmlPage.hide()
    if HtmlPage.document then g_html.destroy(HtmlPage.document) end
    if HtmlPage.host then HtmlPage.host:destroy() end
    HtmlPage.document, HtmlPage.host = nil, nil
end
