#pragma once
// What the search manager (ZKUSearchManager.h) tells the view that shows the search results. Every
// call comes on the main queue. The search manager sends each operation only to a receiver that
// says it implements it (respondsToSelector, platform/Protocol.h): the selectors are
// "searchStrIsEmpty", "requestDidStart", "requestDidFinish:toSearchTerms:" and
// "requestDidFinishWithError:".

#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "platform/Error.h"
#include "platform/Protocol.h"

class ZKXSearchDelegate : public platform::Protocol {
public:
    // The search text became empty.
    virtual void searchStrIsEmpty() {}
    // A non-empty text was typed; its search starts 0.5 s later, from two characters on.
    virtual void requestDidStart() {}
    // The stations (ENTRadio) and podcasts (ENTPodcast) found for `searchTerms`, possibly none.
    virtual void requestDidFinish(const std::vector<std::shared_ptr<ENTStreamableObject>>& results,
                                  const std::string& searchTerms) {}
    // The service's search failed and the catalogue holds no station for the text either.
    virtual void requestDidFinishWithError(const platform::Error& error) {}
};
