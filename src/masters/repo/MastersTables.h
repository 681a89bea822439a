#pragma once

/// Registers the tables of the organisation, user, client and site masters (`office`, `local_user`,
/// `client`, `site`, `client_site`) and the upgrade step of the depot's assignment with the schema
/// registry. The program's main() and the test fixtures call it before a database is made or opened;
/// calling it again changes nothing.
void RegisterMastersTables();
