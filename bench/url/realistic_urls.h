#pragma once

#include <array>
#include <string_view>

namespace larkpost::url::bench {

// Long HTTPS URLs of the kind a webmail client navigates to and links out to: deep paths, message
// and thread ids, tracking parameters, percent-escapes.
inline constexpr std::array<std::string_view, 20> kRealisticUrls = {
    "https://mail.larkpost.app/u/0/inbox/thread/"
    "18c2f9a4e0b7d3c1?compose=new&ui=2&view=cm&fs=1&tf=1",
    "https://mail.larkpost.app/u/1/label/Receipts%2F2024/msg/"
    "FMfcgzGwHVxKqBsTtZmLdPnNrWjQkXcR?projector=1&messagePartId=0.1",
    "https://mail.larkpost.app/api/v2/messages/0f3b7c9e-41d2-4a8b-9c5e-7d1f2a3b4c5d/attachments/"
    "att_8h2k4m6n8p?disposition=inline&token=eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.sIgNaTuRe",
    "https://www.example-shop.com/products/running-shoes/"
    "trail-runner-gtx-mens?variant=44012345678901&utm_source=newsletter&utm_medium=email&utm_"
    "campaign=spring_sale_2024&utm_content=hero_button",
    "https://news.example.org/2024/03/15/markets/"
    "global-stocks-rally-as-inflation-cools.html?utm_source=larkpost&utm_medium=email&utm_campaign="
    "daily_briefing&ref=nl_0315",
    "https://accounts.larkpost.app/signin/v2/challenge/"
    "pwd?continue=https%3A%2F%2Fmail.larkpost.app%2Fu%2F0%2F&service=mail&flowName=GlifWebSignIn&"
    "flowEntry=ServiceLogin",
    "https://calendar.larkpost.app/"
    "event?action=TEMPLATE&tmeid=NWJ0c2Q4ZGZ1a2pnaDRqc2Rma2ps&tmsrc=team%40example.com&ctz=Europe%"
    "2FBerlin",
    "https://docs.example.com/document/d/1aBcDeFgHiJkLmNoPqRsTuVwXyZ0123456789abcdefgh/"
    "edit?usp=sharing&ouid=102938475610293847561&rtpof=true&sd=true",
    "https://tracking.carrier-example.com/track/"
    "details?trackingNumber=1Z999AA10123456784&locale=en_US&requester=ST%2Ftrackdetails&utm_source="
    "shipment_email",
    "https://www.example-travel.com/booking/confirmation/ABX7Q2/"
    "itinerary?lastName=M%C3%BCller&lang=de-DE&currency=EUR&utm_medium=email&utm_source="
    "transactional",
    "https://github.example.com/larkpost/desktop/pull/1287/"
    "files?diff=split&w=1#diff-"
    "4f1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f7081920a1b2c3d4e5f6R42",
    "https://mail.larkpost.app/u/0/settings/filters/edit/"
    "f_3a9c2e71?from=alerts%40bank.example&hasTheWord=%22statement+ready%22&label=Finance",
    "https://cdn.larkpost.app/static/js/k=mail.main.en_US.Xc9Qr2LmNpT4.O/am=AAAAAAAgAQ/d=1/"
    "rs=AHGWq9zKp3Lm8NvQ1sT7uXy2AbCdEfGh/m=b",
    "https://forms.example.net/survey/"
    "customer-satisfaction-2024?respondent=8f14e45fceea167a5a36dedd4bea2543&channel=email&wave=2&"
    "lang=en",
    "https://www.example-bank.com/secure/statements/2024/02/"
    "view?accountRef=XXXX-XXXX-4821&format=pdf&session=7d4e1c2b9a0f&utm_source=estatement",
    "https://mail.larkpost.app/u/0/search/"
    "from%3Ajane%40example.org+has%3Aattachment+after%3A2024%2F01%2F01?pli=1&zx=8k2j4h6g8f0d",
    "https://unsubscribe.example-mailer.com/u/abcdef0123456789/list/"
    "98765?email=user%40larkpost.app&sig=Zm9vYmFyYmF6cXV4cXV1eA%3D%3D",
    "https://www.example-video.com/"
    "watch?v=dQw4w9WgXcQ&list=PLFgquLnL59alCl_2TQvOiD5Vgm1hCaGSI&index=3&t=42s&utm_source=share_"
    "email",
    "https://support.larkpost.app/hc/en-us/articles/"
    "360012345678-How-to-set-up-mail-forwarding?mobile_site=false&source=help_panel#step-3",
    "https://maps.example.com/maps/place/Alexanderplatz,+10178+Berlin/@52.5219184,13.4132147,17z/"
    "data=!3m1!4b1!4m6!3m5?entry=ttu",
};

}  // namespace larkpost::url::bench
