-- Test module: a client's to-less requests (offline request, group list request,
-- receipts...) would come back to the client itself; here they go to the school's
-- harness client instead, which plays the server side of the protocol.
local harness = module:get_option_string("campus_harness_jid");

module:hook("pre-message/bare", function(event)
	local origin, stanza = event.origin, event.stanza;
	if stanza.attr.to ~= nil or not event.to_self then return; end
	if origin.type ~= "c2s" or origin.full_jid == harness then return; end
	stanza.attr.to = harness;
	module:send(stanza, origin);
	return true;
end, 100);
