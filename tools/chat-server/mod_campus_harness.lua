-- The school's side of the chat protocol on a test server.
--
-- A client's to-less requests (offline request, group list request, receipts...) would
-- come back to the client itself. With campus_harness_jid set they go to that address (a
-- client, or the group component), which plays the server side; without it they are
-- dropped. Either way each is logged ("campus: <type> from <jid>: <body>").
--
-- With campus_school_notices set, every client that comes online gets each of those texts
-- once, in order, as the body of a "webchat" message from the server: school notifications.
-- As a school's server, it sends a notice to a user until that user's receipt ("webreply"
-- with the notice's "conid") has come back: the next login gets only those still unanswered.
-- The receipts are kept while the server runs. With campus_school_notices_with_references
-- set, each notice is written with every character past U+FFFF as a character reference
-- ("&#x1F600;"), as some servers write them.
--
-- The harness client may also play a hostile server: its message of type "campus-raw" to a
-- user writes the bytes of the file its body names to every session of that user, as they
-- are, unparsed.
--
-- With campus_keep_offline set (and mod_offline loaded), the server keeps one-to-one
-- ("chat") messages for an account that is offline, as a school's server does, and answers
-- the sender with the receipt "expansion3" (the message's id) once it has delivered or kept
-- one. Nothing else is kept: answers to a session that has gone are refused as before. As a
-- school's server, it also stamps each one-to-one message it relays with the time it was
-- sent (<createDate>, the server's local time as "yyyy-MM-dd HH:mm:ss"): kept for later, a
-- message would otherwise show when it arrived. One that carries a stamp keeps it.
--
-- With campus_refuse_stream_management set, the server offers stream management (mod_smacks)
-- and answers every request to enable it with <failed/>, as one that cannot keep what it
-- sent.
local st = require "util.stanza";
local json = require "util.json";
local jid_bare = require "util.jid".bare;
local harness = module:get_option_string("campus_harness_jid");
local notices = module:get_option_array("campus_school_notices", {});
local keep_offline = module:get_option_boolean("campus_keep_offline", false);
local refuse_sm = module:get_option_boolean("campus_refuse_stream_management", false);
local with_references = module:get_option_boolean("campus_school_notices_with_references", false);

-- A stanza's text with each character of four UTF-8 bytes written as a reference.
local function with_character_references(text)
	return (text:gsub("[\240-\244][\128-\191][\128-\191][\128-\191]", function(c)
		local b1, b2, b3, b4 = c:byte(1, 4);
		local code = ((b1 % 8) * 262144) + ((b2 % 64) * 4096) + ((b3 % 64) * 64) + (b4 % 64);
		return string.format("&#x%X;", code);
	end));
end

-- A notice's id as a receipt names it: a whole number's digits ("0042" and 42 are "42").
local function notice_id(value)
	if value == nil then return nil; end
	local n = tonumber(value);
	if n and n == math.floor(n) and math.abs(n) < 2^53 then return string.format("%d", n); end
	return tostring(value);
end

-- Each notice's id; none for one that names none (sent at every login).
local notice_ids = {};
for i, notice in ipairs(notices) do
	local decoded = json.decode(notice);
	notice_ids[i] = type(decoded) == "table" and notice_id(decoded.conid) or nil;
end

-- The ids each user has answered, by user name.
local answered = {};

module:hook("pre-message/bare", function(event)
	local origin, stanza = event.origin, event.stanza;
	if stanza.attr.to ~= nil or not event.to_self then return; end
	if origin.type ~= "c2s" then return; end
	if harness and origin.full_jid == harness then return; end
	module:log("info", "campus: %s from %s: %s", stanza.attr.type or "normal",
		origin.full_jid or "?", stanza:get_child_text("body") or "");
	if stanza.attr.type == "webreply" and origin.username then
		local id = notice_id(stanza:get_child_text("body"));
		if id then
			answered[origin.username] = answered[origin.username] or {};
			answered[origin.username][id] = true;
		end
	end
	if harness then
		stanza.attr.to = harness;
		module:send(stanza, origin);
	end
	return true;
end, 100);

module:hook("pre-message/bare", function(event)
	local origin, stanza = event.origin, event.stanza;
	if stanza.attr.type ~= "campus-raw" or not harness or origin.full_jid ~= harness then return; end
	local path = stanza:get_child_text("body") or "";
	local file = io.open(path, "rb");
	if not file then
		module:log("warn", "campus: no file %s to send raw", path);
		return true;
	end
	local bytes = file:read("*a");
	file:close();
	local user = prosody.bare_sessions[jid_bare(stanza.attr.to or "")];
	local sessions = 0;
	for _, session in pairs(user and user.sessions or {}) do
		session.send(bytes);
		sessions = sessions + 1;
	end
	module:log("info", "campus: %d raw bytes to %d session(s) of %s", #bytes, sessions, stanza.attr.to or "?");
	return true;
end, 200);

if #notices > 0 then
	module:hook("presence/initial", function(event)
		local origin = event.origin;
		if origin.type ~= "c2s" or origin.full_jid == harness then return; end
		local done = answered[origin.username] or {};
		local sent = 0;
		for i, notice in ipairs(notices) do
			local id = notice_ids[i];
			if not (id and done[id]) then
				local message = st.message({ type = "webchat", from = module.host, to = origin.full_jid,
					id = "notice-" .. origin.username .. "-" .. i }):tag("body"):text(notice):up();
				if with_references then
					origin.send(with_character_references(tostring(message)));
				else
					module:send(message);
				end
				sent = sent + 1;
			end
		end
		module:log("info", "campus: %d school notices sent to %s (%d answered before)", sent, origin.full_jid,
			#notices - sent);
	end);
end

if keep_offline then
	-- Only to the sender: a message kept again for a session that ended without
	-- acknowledging it (stream management) is handled on that receiver's behalf.
	local function receipt(origin, stanza)
		if origin.type ~= "c2s" or not stanza.attr.id or stanza.attr.from ~= origin.full_jid then return; end
		origin.send(st.message({ type = "expansion3", from = module.host, to = origin.full_jid })
			:tag("body"):text(stanza.attr.id):up());
	end

	local function stamp(event)
		local origin, stanza = event.origin, event.stanza;
		if stanza.attr.type ~= "chat" or stanza.attr.to == nil or origin.type ~= "c2s" then return; end
		if stanza:get_child("createDate") then return; end
		stanza:add_direct_child(st.stanza("createDate"):text(os.date("%Y-%m-%d %H:%M:%S")));
	end
	module:hook("pre-message/bare", stamp, 60);
	module:hook("pre-message/full", stamp, 60);

	-- Delivered at once to a session that is online.
	module:hook("pre-message/bare", function(event)
		local origin, stanza = event.origin, event.stanza;
		if stanza.attr.type ~= "chat" or stanza.attr.to == nil or event.to_self then return; end
		local user = prosody.bare_sessions[jid_bare(stanza.attr.to)];
		if user and user.top_resources and #user.top_resources > 0 then receipt(origin, stanza); end
	end, 50);

	-- Kept for later: only one-to-one messages.
	module:wrap_event("message/offline/handle", function(handlers, name, event)
		if event.stanza.attr.type ~= "chat" then return; end
		local kept = handlers(name, event);
		if kept then
			module:log("info", "campus: kept a chat message for %s until they log in", event.username or "?");
			receipt(event.origin, event.stanza);
		end
		return kept;
	end);
end

if refuse_sm then
	-- Before mod_smacks's own handler (priority 100).
	module:hook("stanza/urn:xmpp:sm:3:enable", function(event)
		event.origin.send(st.stanza("failed", { xmlns = "urn:xmpp:sm:3" })
			:tag("unexpected-request", { xmlns = "urn:ietf:params:xml:ns:xmpp-stanzas" }));
		module:log("info", "campus: refused stream management to %s", event.origin.full_jid or "?");
		return true;
	end, 200);
end
