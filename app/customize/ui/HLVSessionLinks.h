#pragma once
// What the panes take from the session behind the customization page: its connections.

class CHLVStepConfig;
class CNRDatabaseConnectionInfo;

// The session's source or destination connection; null outside a page or without a session.
CNRDatabaseConnectionInfo* HLVSessionConnectionInfo(CHLVStepConfig* page, bool source);
