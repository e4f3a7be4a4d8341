-- The sample's client: it loads the assets of the version the demo world
-- speaks, logs in to the demo world from the login window, switches to the
-- game screen when the game starts and back when it ends, and hands what
-- the game reports to the screen that shows it.

Client = {}

function Client.init()
    local profile = DemoWorld.profile
    g_game.setProtocolVersion(profile.protocolVersion)
    g_game.setClientVersion(profile.clientVersion)
    for _, feature in ipairs(profile.features) do g_game.enableFeature(feature) end
    g_crypt.rsaSetPublicKey(DemoWorld.publicKey())
    if not g_things.loadDat('/data/things/demo') or not g_sprites.loadSpr('/data/things/demo') then
        g_logger.error('The sample could not load its assets (data/things).')
    end
    g_fonts.importFont('/data/fonts/demo')
    g_gameConfig.loadFonts()
    g_ui.importStyle('/client/styles')
    g_ui.getRootWidget():setBackgroundColor('#0c0f16')
    Client.connectGame()
    GameScreen.create()
    Login.create()
end

function Client.terminate()
    Client.stopWatching()
    Client.leaving = true
    if g_game.isOnline() then g_game.forceLogout() end
    GameScreen.destroy()
    Login.destroy()
end

function Client.login(account, password)
    if g_game.isOnline() or g_game.isLogging() then return end
    Client.leaving = false
    local host, port = DemoWorld.address()
    if not port then
        Login.showError('The demo world is not running.')
        return
    end
    g_game.loginWorld(account, password, 'Demo', host, port, '', '', '', '')
    Client.watchLogin()
end

function Client.logout()
    Client.leaving = true
    g_game.safeLogout()
end

-- A world may close the connection before the game starts without saying
-- why; the window then tells so rather than wait for ever.
function Client.watchLogin()
    Client.stopWatching()
    -- The dispatcher holds a script's function weakly: the client keeps it.
    Client.check = function()
        if g_game.isOnline() then
            Client.stopWatching()
        elseif not g_game.isLogging() then
            Client.stopWatching()
            if Login.getError() == '' then Login.showError('The world closed the connection.') end
        end
    end
    Client.watch = g_dispatcher.cycleEvent(Client.check, 100)
end

function Client.stopWatching()
    if Client.watch then Client.watch:cancel() end
    Client.watch, Client.check = nil, nil
end

function Client.connectGame()
    function g_game.onLoginError(message)
        Login.showError(message)
    end
    function g_game.onConnectionError(message)
        Login.showError('The connection failed: ' .. message)
    end
    function g_game.onGameStart()
        local player = g_game.getLocalPlayer()
        Client.watchPlayer(player)
        Login.hide()
        GameScreen.show(player)
    end
    function g_game.onGameEnd()
        GameScreen.hide()
        Login.show()
        if Client.leaving then
            Login.showError('')
        elseif Login.getError() == '' then
            Login.showError('The connection to the world ended.')
        end
    end
    function g_game.onTalk(name, level, mode, text)
        Console.addTalk(name, text)
    end
    function g_game.onTextMessage(mode, text)
        Console.addLine(text)
    end
end

function Client.watchPlayer(player)
    function player:onHealthChange(health, maxHealth)
        GameScreen.setBar('health', health, maxHealth)
    end
    function player:onManaChange(mana, maxMana)
        GameScreen.setBar('mana', mana, maxMana)
    end
    -- The world refused a step, which the client had shown taken.
    function player:onCancelWalk()
        Console.addLine('The way is blocked.')
    end
    function player:onPositionChange(position)
        g_logger.info(string.format('The character is at %d, %d, %d.', position.x, position.y, position.z))
        if Client.onPlayerMoved then Client.onPlayerMoved(position) end
    end
end
