-- The login window: it takes the account and the password, hands them to
-- the client, and shows why a login failed.

Login = {}

function Login.create()
    local window = g_ui.displayUI('/client/login')
    Login.window = window
    Login.account = window:getChildById('account')
    Login.password = window:getChildById('password')
    Login.error = window:getChildById('error')
    window:getChildById('enterGame').onClick = function() Login.enter() end
    -- Enter in either field logs in, as the button does.
    for _, field in ipairs({ Login.account, Login.password }) do
        field.onKeyPress = function(_, keyCode, modifiers)
            if keyCode ~= 5 or modifiers ~= 0 then return false end
            Login.enter()
            return true
        end
    end
    Login.show()
end

function Login.destroy()
    if Login.window then Login.window:destroy() end
    Login.window = nil
end

function Login.show()
    Login.window:show()
    Login.window:focus()
    Login.account:focus()
end

function Login.hide()
    Login.window:hide()
end

function Login.enter()
    Login.showError('')
    Client.login(Login.account:getText(), Login.password:getText())
end

-- Every text shown is logged too, for whoever runs the sample without a
-- screen.
function Login.showError(text)
    Login.error:setText(text)
    if text ~= '' then g_logger.info('Login: ' .. text) end
end

function Login.getError()
    return Login.error:getText()
end
